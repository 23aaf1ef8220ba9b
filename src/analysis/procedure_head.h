// Procedure heads: the two scope checks made before a head is looked for,
// and the handling of a recognised head (name, event test, arguments, return
// value, per-procedure state).
#ifndef ZENKARO_ANALYSIS_PROCEDURE_HEAD_H_
#define ZENKARO_ANALYSIS_PROCEDURE_HEAD_H_

#include <deque>
#include <unordered_set>
#include <vector>

#include "analysis/file_scan.h"

namespace zk {

// The module's objects (FileScan::object_names, which only ever grows) as a
// set of names as the comparison mode sees them (folded in text mode), so
// that the event test of a head costs about the length of its name however
// many controls the form holds (a list of a few objects is compared one by
// one). Brought up to date with the list on each call.
class ObjectNameIndex {
 public:
  // Whether the part of name before one of its "_" equals one of objects
  // in compare_mode, as EqualInMode compares.
  bool NamesObject(const std::vector<Str>& objects, int compare_mode,
                   StrView name);

 private:
  static constexpr size_t kFewObjects = 8;

  void Update(const std::vector<Str>& objects, int compare_mode);

  size_t count_ = 0;       // of the objects entered
  int mode_ = -1;          // the comparison mode of the names entered
  bool fold_ = false;      // whether the mode folds them
  std::deque<Str> names_;  // a deque: the set's views stay where they are
  std::unordered_set<StrView> set_;
  Str folded_;  // the name being tested, as the mode sees it
};

// Kind 9: a module-level line whose first word is "Public " in a Form.
void CheckPublicInForm(FileScan& s, const Str& line);
// Kind 1: a module-level line starting with "Property ", "Function ",
// "Static " or "Sub " (no scope word).
void CheckImplicitPublic(FileScan& s, const Str& line);
// A head recognised by the scanner, which has already set s.scope,
// s.proc_kind and s.in_procedure; the name starts at 0-based name_start.
// May throw InvalidCallError() when the name has no "(" after it.
void HandleProcedureHead(FileScan& s, const Str& line, size_t name_start);

// The fast path of a head's usual argument list, one without literals and
// parenthesised groups: when the first of ")", "(" and a quote at or after
// from is a ")" and the list has at most kMostPlainArguments elements,
// fills *close and out as SplitArgumentViewsToClose(text, from, ...) splits
// it, each element cut at its first "=" (the default value) with the
// position of its first " As " (FindSpacedAs), and returns the number of
// elements; otherwise returns npos.
struct PlainArgument {
  // The element without its default value: text.substr(start, size). (Plain
  // positions: an array of them costs nothing to set up.)
  size_t start, size;
  size_t as;  // its first " As " (from start), npos when none
};
constexpr size_t kMostPlainArguments = 16;
size_t SplitPlainArguments(StrView text, size_t from, size_t* close,
                           PlainArgument (&out)[kMostPlainArguments]);

// Whether an argument element e (default value dropped) has a type listed in
// ByValCandidateTable: the text after its first " As " looked up by type
// name, else the type-suffix character of suffix_index (-1: none) looked up
// by suffix. An untyped Variant argument and an empty table answer false.
bool IsByValCandidate(const AnalysisTables& tables, StrView e,
                      int suffix_index);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_PROCEDURE_HEAD_H_
