// Name comparison in the user's CompareMode: 0 binary (exact), 1 text
// (case ignored). Text mode folds each character to its Unicode lowercase form
// when that form is a single character (ASCII, accented and full-width Latin,
// Greek, Cyrillic); full-width and half-width forms, hiragana and katakana
// stay distinct. Folding never changes the length, so positions in the folded
// text are positions in the original.
#ifndef ZENKARO_TEXT_COMPARE_H_
#define ZENKARO_TEXT_COMPARE_H_

#include "text/text.h"

namespace zk {

char16_t FoldCase(char16_t c);
Str FoldCase(StrView s);

// 0-based index of the first occurrence of word in text at or after from, in
// the given mode; npos when there is none.
size_t FindInMode(StrView text, StrView word, size_t from, int compare_mode);
// Whether a and b, of the same length, are equal in text mode.
bool FoldedEqual(StrView a, StrView b);
// Inline: most names compared differ in length (the event procedures'
// objects against a form's every control).
inline bool EqualInMode(StrView a, StrView b, int compare_mode) {
  if (a.size() != b.size()) return false;
  return compare_mode == 1 ? FoldedEqual(a, b) : a == b;
}

}  // namespace zk

#endif  // ZENKARO_TEXT_COMPARE_H_
