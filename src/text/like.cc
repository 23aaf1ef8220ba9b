#include "text/like.h"

namespace zk {
namespace {

constexpr size_t kNone = StrView::npos;

// Index of the "]" closing a list whose "[" is at open, or kNone.
size_t ListEnd(StrView pattern, size_t open) {
  return pattern.find(u']', open + 1);
}

// True when the list body [begin, end) holds a range whose first character
// sorts after its last ("[z-a]"), which the language rejects.
bool HasDescendingRange(StrView pattern, size_t begin, size_t end) {
  for (size_t q = begin; q < end; ++q) {
    if (q + 2 < end && pattern[q + 1] == u'-') {
      if (pattern[q] > pattern[q + 2]) return true;
      q += 2;
    }
  }
  return false;
}

// First index of the list body: after "[" and, when present, the "!".
size_t ListBodyBegin(StrView pattern, size_t open, size_t end) {
  size_t q = open + 1;
  return (q < end && pattern[q] == u'!') ? q + 1 : q;
}

// A pattern is well formed when every "[" has its "]" and no list holds a
// descending range.
bool WellFormed(StrView pattern) {
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] != u'[') continue;
    size_t end = ListEnd(pattern, p);
    if (end == kNone) return false;
    if (HasDescendingRange(pattern, ListBodyBegin(pattern, p, end), end))
      return false;
    p = end;
  }
  return true;
}

// Whether c is one of the list body [begin, end): single characters and
// ranges "a-z"; a "-" first or last in the body stands for itself.
bool InList(StrView pattern, size_t begin, size_t end, char16_t c) {
  for (size_t q = begin; q < end; ++q) {
    if (q + 2 < end && pattern[q + 1] == u'-') {
      if (c >= pattern[q] && c <= pattern[q + 2]) return true;
      q += 2;
    } else if (pattern[q] == c) {
      return true;
    }
  }
  return false;
}

// "[]" is an empty list: it matches the zero-length text, as in the
// language, so it consumes no character. Skips such lists from p on.
size_t SkipEmptyLists(StrView pattern, size_t p) {
  while (p + 1 < pattern.size() && pattern[p] == u'[' && pattern[p + 1] == u']')
    p += 2;
  return p;
}

// Matches the one-character element at p (not "*", not "[]") against c. On
// a match stores the index after the element in *next.
bool ElementMatches(StrView pattern, size_t p, char16_t c, size_t* next) {
  switch (pattern[p]) {
    case u'?':
      *next = p + 1;
      return true;
    case u'#':
      *next = p + 1;
      return c >= u'0' && c <= u'9';
    case u'[': {
      size_t end = ListEnd(pattern, p);  // found: the pattern is well formed
      size_t begin = ListBodyBegin(pattern, p, end);
      bool negated = begin != p + 1;
      *next = end + 1;
      return InList(pattern, begin, end, c) != negated;
    }
    default:
      *next = p + 1;
      return pattern[p] == c;
  }
}

// The classic wildcard walk: on a mismatch, go back to the last "*" and let
// it swallow one more character. Elements other than "*" take exactly one
// character, so this finds a match whenever one exists.
bool MatchWellFormed(StrView text, StrView pattern) {
  size_t t = 0, p = 0;
  size_t star_p = kNone, star_t = 0;
  while (t < text.size()) {
    p = SkipEmptyLists(pattern, p);
    size_t next = 0;
    if (p < pattern.size() && pattern[p] == u'*') {
      star_p = ++p;
      star_t = t;
    } else if (p < pattern.size() &&
               ElementMatches(pattern, p, text[t], &next)) {
      p = next;
      ++t;
    } else if (star_p != kNone) {
      p = star_p;
      t = ++star_t;
    } else {
      return false;
    }
  }
  // The text is used up: what is left of the pattern must match nothing.
  p = SkipEmptyLists(pattern, p);
  while (p < pattern.size() && pattern[p] == u'*')
    p = SkipEmptyLists(pattern, p + 1);
  return p == pattern.size();
}

}  // namespace

LikeResult MatchLike(StrView text, StrView pattern) {
  if (!WellFormed(pattern)) return LikeResult::kBadPattern;
  return MatchWellFormed(text, pattern) ? LikeResult::kMatch
                                        : LikeResult::kNoMatch;
}

bool Like(StrView text, StrView pattern) {
  return MatchLike(text, pattern) == LikeResult::kMatch;
}

}  // namespace zk
