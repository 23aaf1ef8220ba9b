// The text routines every check rests on. Positions are 0-based; "the end"
// is text.size().
#ifndef ZENKARO_ANALYSIS_TEXT_SCAN_H_
#define ZENKARO_ANALYSIS_TEXT_SCAN_H_

#include <vector>

#include "text/text.h"

namespace zk {

inline constexpr char16_t kLiteralPlaceholder[] = u"ZENKARO_DUMMY$";

// The part of the text without the spaces at both ends (as Trim, without a
// copy).
StrView TrimmedView(StrView text);

// The first of the units a, b and c at or after from in text, or
// text.size(): the text is looked at eight units at a time.
size_t FindUnitOf(StrView text, size_t from, char16_t a, char16_t b,
                  char16_t c);

// A logical line whose first character is "'" or whose first four are "Rem ".
// (Inline: the scanner asks it of every line.)
inline bool IsCommentLine(StrView line) {
  return (!line.empty() && line[0] == u'\'') ||
         StartsWith(line, StrView(u"Rem ", 4));
}

// The text without a trailing comment ("'" outside literals), trailing
// spaces removed. "Rem" after a colon is not recognised.
Str StripComment(StrView text);
// The length of StripComment(text): what a line keeps of its start.
size_t StripCommentLength(StrView text);

// pos is just after an opening quote; returns the index of the closing quote
// ("" inside a literal is an escaped quote), or text.size() when none closes.
size_t SkipStringLiteral(StrView text, size_t pos);

// pos is just after a "("; returns the index of the ")" that closes it,
// stepping over literals and nested pairs, or text.size() when none closes.
// Iterative: the depth of nesting costs no stack.
size_t FindCloseParen(StrView text, size_t pos);

// Every string literal, quotes included, replaced by ZENKARO_DUMMY$. If an
// opening quote has no closing quote, the text is returned unchanged.
Str MaskStringLiterals(StrView text);
// The same into *out, reusing its storage; text must not lie in *out.
void MaskStringLiterals(StrView text, Str* out);

struct ArgElement {
  Str text;       // not trimmed; for a group "b() As X" -> "b As X"
  bool is_array;  // the element held a parenthesised group
};
// Splits an argument or declaration list at ", " outside literals and
// parentheses.
std::vector<ArgElement> SplitArguments(StrView text);
// The same into the first elements of *pool, which grows when it must; the
// elements it already holds are reused with their storage (those past the
// ones filled are left as they are). Returns how many were filled.
size_t SplitArguments(StrView text, std::vector<ArgElement>* pool);
// The same as views: an element without a parenthesised group views the
// text; one with a group is joined ("b() As X" -> "b As X") into an entry
// of *joined (reused with its storage), which its view shows. The views
// hold while text and *joined are left as they are.
struct ArgView {
  StrView text;
  bool is_array;
};
size_t SplitArgumentViews(StrView text, std::vector<ArgView>* views,
                          std::vector<Str>* joined);
// The same for the list that starts at `from` (just after a "(") and ends
// at the ")" that closes it, found in the same walk: *close receives
// FindCloseParen(text, from), and the elements are those of
// SplitArgumentViews(text.substr(from, *close - from)).
size_t SplitArgumentViewsToClose(StrView text, size_t from, size_t* close,
                                 std::vector<ArgView>* views,
                                 std::vector<Str>* joined);
// Gives a pool's storage back after an unusual list (a long one, or one of
// many elements), so that a pool kept from line to line stays small.
inline void ReleaseLargePool(StrView list, std::vector<ArgElement>* pool) {
  if (list.size() > 4096 || pool->size() > 64) {
    std::vector<ArgElement>().swap(*pool);
  }
}

// text.find(u" As ", from) for from <= text.size(): the first " As " at or
// after from, or npos.
size_t FindSpacedAs(StrView text, size_t from = 0);

// Whole-word test: word occurs (exact case) with a character of " (#.-" (or
// nothing) before it and one of " ,;().$&#@!%" (or nothing) after it.
// Callers pass the text with a space added at each end.
bool ContainsWord(StrView text, StrView word);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_TEXT_SCAN_H_
