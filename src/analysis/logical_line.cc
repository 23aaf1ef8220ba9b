#include "analysis/logical_line.h"

#include <cstdint>
#include <cstring>

#include "analysis/analysis_error.h"
#include "analysis/text_scan.h"

namespace zk {
namespace {

// Whether the line ends in the continuation mark " _".
bool EndsInContinuation(const Str& line) {
  const size_t n = line.size();
  return n >= 2 && line[n - 1] == u'_' && line[n - 2] == u' ';
}

// Removes the spaces at both ends of *s in place (tabs stay).
void TrimInPlace(Str* s) {
  const char16_t* const text = s->data();
  size_t end = s->size();
  while (end > 0 && text[end - 1] == u' ') --end;
  size_t begin = 0;
  // An indentation four spaces at a time (the bytes of four units).
  constexpr uint64_t kFourSpaces = 0x0020002000200020ULL;
  for (uint64_t four; begin + 4 <= end; begin += 4) {
    std::memcpy(&four, text + begin, sizeof four);
    if (four != kFourSpaces) break;
  }
  while (begin < end && text[begin] == u' ') ++begin;
  if (begin != 0) {
    Str::traits_type::move(&(*s)[0], text + begin, end - begin);
  }
  if (end - begin != s->size()) s->erase(end - begin);
}

// Joins the trimmed next physical line to *line, which ends in " _".
// Returns whether the join dropped the space too.
bool JoinContinuation(JoinForm form, StrView next, Str* line) {
  bool closes_list =
      form == JoinForm::kScanner && !next.empty() && next[0] == u')';
  // Before a closing ")" the space goes too: "Foo(a _" + ")" -> "Foo(a)".
  line->resize(line->size() - (closes_list ? 2 : 1));
  line->append(next);
  return closes_list;
}

// The physical lines that follow a line ending in " _", joined to it (apart
// from ReadJoined, which most lines leave without one).
__attribute__((noinline)) void JoinContinuations(
    TextReader& reader, JoinForm form, Str* line, int* counter,
    std::vector<size_t>* closing_joins) {
  Str next;
  do {
    if (!reader.ReadLine(&next)) throw ReadPastEndError();
    ++*counter;
    TrimInPlace(&next);
    const size_t joined_at = line->size() - 2;
    if (JoinContinuation(form, next, line) && closing_joins != nullptr) {
      closing_joins->push_back(joined_at);
    }
  } while (EndsInContinuation(*line));
}

bool ReadJoined(TextReader& reader, JoinForm form, Str* line, int* counter,
                std::vector<size_t>* closing_joins) {
  if (closing_joins != nullptr) closing_joins->clear();
  if (!reader.ReadLine(line)) return false;
  ++*counter;
  TrimInPlace(line);
  if (EndsInContinuation(*line)) {
    JoinContinuations(reader, form, line, counter, closing_joins);
  }
  return true;
}

// The first '"' or "'" at or after from in line, or line.size(). Eight
// units at a time (the compiler's vectors: two compares and an or), the
// block that holds one then unit by unit.
size_t FindQuoteOrApostrophe(StrView line, size_t from) {
  typedef uint16_t Units __attribute__((vector_size(16)));
  const Units quotes = {u'"', u'"', u'"', u'"', u'"', u'"', u'"', u'"'};
  const Units apostrophes = {u'\'', u'\'', u'\'', u'\'',
                             u'\'', u'\'', u'\'', u'\''};
  const char16_t* const p = line.data();
  const size_t n = line.size();
  size_t i = from;
  auto block_hits = [&](size_t at) {
    Units units;
    std::memcpy(&units, p + at, sizeof units);
    const Units hits = (units == quotes) | (units == apostrophes);
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
  };
  for (; i + 8 <= n; i += 8) {
    if (block_hits(i)) break;
  }
  // The units after the last whole block, as the line's last eight (those
  // of them looked at already hold none).
  if (i + 8 > n && i < n && n >= 8 && !block_hits(n - 8)) return n;
  for (; i < n; ++i) {
    if (p[i] == u'"' || p[i] == u'\'') return i;
  }
  return n;
}

}  // namespace

size_t CommentCut(StrView line, bool* holds_quote) {
  const size_t n = line.size();
  size_t end = n;
  *holds_quote = false;
  for (size_t i = FindQuoteOrApostrophe(line, 0); i < n;) {
    if (line[i] == u'\'') {
      end = i;
      break;
    }
    *holds_quote = true;  // a literal opens
    const size_t after = SkipStringLiteral(line, i + 1) + 1;
    if (after >= n) break;  // it runs to the end of the line
    i = FindQuoteOrApostrophe(line, after);
  }
  while (end > 0 && line[end - 1] == u' ') --end;
  return end;
}

bool ReadLogicalLine(TextReader& reader, JoinForm form, Str* line,
                     int* counter) {
  return ReadJoined(reader, form, line, counter, nullptr);
}

bool ReadLogicalLine(TextReader& reader, Str* line, int* counter,
                     std::vector<size_t>* closing_joins) {
  return ReadJoined(reader, JoinForm::kScanner, line, counter, closing_joins);
}

void ReferenceForm(StrView scanner_line,
                   const std::vector<size_t>& closing_joins, Str* reference) {
  reference->clear();
  size_t done = 0;
  for (size_t at : closing_joins) {
    reference->append(scanner_line.data() + done, at - done);
    reference->push_back(u' ');
    done = at;
  }
  reference->append(scanner_line.data() + done, scanner_line.size() - done);
}

}  // namespace zk
