#include "analysis/function_list.h"

#include "model/messages.h"

namespace zk {
namespace {

// A comment counts as the description when it stands on one of the three
// physical lines after the head's last line.
constexpr int kDescriptionLines = 4;

StrView ScopeCode(int scope) {
  switch (scope) {
    case kScopePrivate:
      return u"L";
    case kScopeFriend:
      return u"F";
    case kScopeOverloads:
      return u"0";
    case kScopeProtected:
      return u"P";
    default:
      return u"G";  // "Public " or no scope word
  }
}

StrView KindCode(int kind) {
  switch (kind) {
    case kProcFunction:
      return u"F";
    case kProcPropertyGet:
      return u"PG";
    case kProcPropertyLet:
      return u"PL";
    case kProcPropertySet:
      return u"PS";
    default:
      return u"S";
  }
}

// A text field of the row: quoted, inner quotes written as they are.
void AppendQuoted(Str& row, StrView text) {
  row += u'"';
  row.append(text);
  row += u'"';
}

// Index of the first ":" or full-width "：" at or after from, or npos. The
// text comparison of the language takes the two for the same character.
size_t FindColon(StrView text, size_t from) {
  return text.find_first_of(u":：", from);
}

}  // namespace

void NoteDescription(FileScan& s, const Str& comment_line) {
  if (!s.settings().function_list_mode || !s.in_procedure) return;
  if (s.line_counter >= s.head_line + kDescriptionLines) return;
  constexpr StrView kFunctionWord = u"機能";
  size_t word = StrView(comment_line).find(kFunctionWord, 1);
  if (word == StrView::npos) return;
  size_t colon = FindColon(comment_line, word + kFunctionWord.size());
  if (colon == StrView::npos) return;
  s.description = Trim(StrView(comment_line).substr(colon + 1));
}

void WriteFunctionRow(FileScan& s) {
  const Str& path = s.session().current_source_file;
  Str row;
  AppendQuoted(row, StrView(path).substr(LastBackslash(path)));
  row += u',';
  AppendQuoted(row, ScopeCode(s.scope));
  row += u',';
  AppendQuoted(row, KindCode(s.proc_kind));
  row += u',';
  AppendQuoted(row, s.proc_name);
  row += u',';
  row += Decimal(s.line_counter - s.head_line + 1);
  row += u',';
  AppendQuoted(row, s.description);
  s.out.WriteLine(row);
  ++s.finding_count;
}

}  // namespace zk
