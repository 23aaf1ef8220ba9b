#include "analysis/logical_line.h"

#include "analysis/analysis_error.h"

namespace zk {
namespace {

constexpr StrView kContinuationMark = u" _";

// Removes the spaces at both ends of *s in place (tabs stay).
void TrimInPlace(Str* s) {
  const char16_t* const text = s->data();
  size_t end = s->size();
  while (end > 0 && text[end - 1] == u' ') --end;
  size_t begin = 0;
  while (begin < end && text[begin] == u' ') ++begin;
  if (begin != 0) {
    Str::traits_type::move(&(*s)[0], text + begin, end - begin);
  }
  if (end - begin != s->size()) s->resize(end - begin);
}

// Joins the trimmed next physical line to *line, which ends in " _".
void JoinContinuation(JoinForm form, StrView next, Str* line) {
  bool closes_list =
      form == JoinForm::kScanner && !next.empty() && next[0] == u')';
  // Before a closing ")" the space goes too: "Foo(a _" + ")" -> "Foo(a)".
  line->resize(line->size() - (closes_list ? 2 : 1));
  line->append(next);
}

}  // namespace

bool ReadLogicalLine(TextReader& reader, JoinForm form, Str* line,
                     int* counter) {
  if (!reader.ReadLine(line)) return false;
  ++*counter;
  TrimInPlace(line);
  Str next;
  while (EndsWith(*line, kContinuationMark)) {
    if (!reader.ReadLine(&next)) throw ReadPastEndError();
    ++*counter;
    TrimInPlace(&next);
    JoinContinuation(form, next, line);
  }
  return true;
}

}  // namespace zk
