// The five lookup tables the source analysis reads and never changes. Two are
// built into the program; three come from the settings file.
#ifndef ZENKARO_MODEL_TABLES_H_
#define ZENKARO_MODEL_TABLES_H_

#include <vector>

#include "text/text.h"

namespace zk {

struct UserWord {
  int match_kind = 0;  // 0: plain substring; other: wildcard over the line
  Str pattern;
  Str message;
};

struct ControlDefault {
  Str class_name;        // e.g. TextBox (the text after "VB.")
  Str default_property;  // e.g. Text
};

struct ByValCandidate {
  Str type_name;  // as written after " As "
  Str suffix;     // one of TypeSuffixChars, or empty
};

// A built-in function that returns a Variant where its "$" form returns a
// String.
struct StringFunction {
  Str name;
  bool needs_paren = true;  // a call only with "(" after the name
  // "Error" after "On " is the statement, not the function; once a line
  // shows it, the name is not looked for further in that line.
  bool not_after_on = false;
};

struct AnalysisTables {
  std::vector<StringFunction> string_functions;  // 26 entries once filled
  std::vector<Str> type_suffix_chars;            // 6 entries once filled
  std::vector<UserWord> user_words;
  std::vector<ControlDefault> control_defaults;
  std::vector<ByValCandidate> byval_candidates;
};

// Fills the string functions ("MidB" .. "Error") and TypeSuffixChars
// ("$", "%", "&", "#", "!", "@") in their fixed order: findings on one line
// follow the order of the string functions, and a name that overlaps
// another (MidB, Mid) comes first.
void FillBuiltInTables(AnalysisTables* tables);

}  // namespace zk

#endif  // ZENKARO_MODEL_TABLES_H_
