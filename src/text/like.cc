#include "text/like.h"

#include "text/find.h"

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

// A run of the pattern between two "*" (or an end): [begin, end) of the
// pattern, holding `length` elements that take one character each (empty
// lists are no elements).
struct Segment {
  size_t begin, end;
  size_t length;
  bool literal;  // only characters that match themselves
};

// The segment from p on: up to the next "*" or the end of the pattern.
Segment SegmentAt(StrView pattern, size_t p) {
  Segment seg{p, p, 0, true};
  const size_t n = pattern.size();
  while (p < n) {
    const char16_t c = pattern[p];
    if (c == u'*') break;
    if (c == u'[') {
      seg.literal = false;
      if (p + 1 < n && pattern[p + 1] == u']') {  // "[]" takes no character
        p += 2;
        continue;
      }
      p = ListEnd(pattern, p);  // found: the pattern is well formed
    } else if (c == u'?' || c == u'#') {
      seg.literal = false;
    }
    ++p;
    ++seg.length;
  }
  seg.end = p;
  return seg;
}

// Whether the segment matches text[at, at + seg.length); the text holds
// that many characters there.
bool SegmentMatchesAt(StrView text, size_t at, StrView pattern,
                      const Segment& seg) {
  if (seg.literal) {
    return text.substr(at, seg.length) ==
           pattern.substr(seg.begin, seg.end - seg.begin);
  }
  size_t p = seg.begin;
  for (size_t i = 0; i < seg.length; ++i) {
    p = SkipEmptyLists(pattern, p);
    size_t next = 0;
    if (!ElementMatches(pattern, p, text[at + i], &next)) return false;
    p = next;
  }
  return true;
}

// The first position in [from, last_start] where the segment matches, or
// kNone.
size_t FindSegment(StrView text, size_t from, size_t last_start,
                   StrView pattern, const Segment& seg) {
  if (from > last_start) return kNone;
  if (seg.literal) {
    return text.substr(0, last_start + seg.length)
        .find(pattern.substr(seg.begin, seg.end - seg.begin), from);
  }
  for (size_t at = from; at <= last_start; ++at) {
    if (SegmentMatchesAt(text, at, pattern, seg)) return at;
  }
  return kNone;
}

// The index after the run of "*" (and empty lists) at p.
size_t SkipStars(StrView pattern, size_t p) {
  for (;;) {
    p = SkipEmptyLists(pattern, p);
    if (p >= pattern.size() || pattern[p] != u'*') return p;
    ++p;
  }
}

// Every element other than "*" takes exactly one character, so the pattern
// matches when its first segment matches at the start of the text, its
// last at the end, and the ones between, each placed as early as it can be
// after the one before it, fit between the two.
bool MatchWellFormed(StrView text, StrView pattern) {
  const Segment first = SegmentAt(pattern, 0);
  if (first.end == pattern.size()) {  // no "*": the lengths must agree
    return text.size() == first.length &&
           SegmentMatchesAt(text, 0, pattern, first);
  }
  if (first.length > text.size() ||
      !SegmentMatchesAt(text, 0, pattern, first)) {
    return false;
  }
  size_t pos = first.length;  // the text before pos is used up
  size_t p = SkipStars(pattern, first.end);
  for (;;) {
    const Segment seg = SegmentAt(pattern, p);
    if (seg.end == pattern.size()) {  // the last segment: at the end
      return seg.length <= text.size() - pos &&
             SegmentMatchesAt(text, text.size() - seg.length, pattern, seg);
    }
    if (seg.length > text.size() - pos) return false;
    const size_t at =
        FindSegment(text, pos, text.size() - seg.length, pattern, seg);
    if (at == kNone) return false;
    pos = at + seg.length;
    p = SkipStars(pattern, seg.end);
  }
}

// MatchWellFormed for a pattern whose only wildcard is "*" (the usual
// "*words*" of a user word): its segments are plain texts. The pattern is
// short; the text is searched with FindText.
bool MatchStars(StrView text, StrView pattern) {
  size_t star = pattern.find(u'*');
  if (star == kNone) return text == pattern;
  if (text.substr(0, star) != pattern.substr(0, star)) return false;
  size_t pos = star;  // the text before pos is used up
  for (;;) {
    const size_t p = star + 1;
    star = pattern.find(u'*', p);
    if (star == kNone) {  // the last segment: at the end
      const StrView last = pattern.substr(p);
      return last.size() <= text.size() - pos &&
             text.substr(text.size() - last.size()) == last;
    }
    const StrView middle = pattern.substr(p, star - p);
    const size_t at = FindText(text, middle, pos);
    if (at == kNone) return false;
    pos = at + middle.size();
  }
}

// Whether the pattern holds a wildcard that takes one character ("?", "#"
// or a list).
bool HasOneCharacterWildcard(StrView pattern) {
  for (char16_t c : pattern) {
    if (c == u'?' || c == u'#' || c == u'[') return true;
  }
  return false;
}

}  // namespace

LikeResult MatchLike(StrView text, StrView pattern) {
  if (!HasOneCharacterWildcard(pattern)) {
    return MatchStars(text, pattern) ? LikeResult::kMatch
                                     : LikeResult::kNoMatch;
  }
  if (!WellFormed(pattern)) return LikeResult::kBadPattern;
  return MatchWellFormed(text, pattern) ? LikeResult::kMatch
                                        : LikeResult::kNoMatch;
}

LikePattern::LikePattern(StrView pattern) : pattern_(pattern) {
  if (HasOneCharacterWildcard(pattern)) {
    form_ = WellFormed(pattern) ? Form::kWildcards : Form::kBad;
    return;
  }
  size_t star = pattern.find(u'*');
  if (star == kNone) {
    form_ = Form::kPlain;
    return;
  }
  form_ = Form::kStars;
  first_ = Str(pattern.substr(0, star));
  for (;;) {
    const size_t p = star + 1;
    star = pattern.find(u'*', p);
    if (star == kNone) {
      last_ = Str(pattern.substr(p));
      return;
    }
    middles_.emplace_back(pattern.substr(p, star - p));
  }
}

// The steps of MatchStars with the pattern's texts found beforehand.
LikeResult LikePattern::Match(StrView text) const {
  switch (form_) {
    case Form::kPlain:
      return text == StrView(pattern_) ? LikeResult::kMatch
                                       : LikeResult::kNoMatch;
    case Form::kWildcards:
      return MatchWellFormed(text, pattern_) ? LikeResult::kMatch
                                             : LikeResult::kNoMatch;
    case Form::kBad:
      return LikeResult::kBadPattern;
    case Form::kStars:
      break;
  }
  if (!StartsWith(text, first_)) return LikeResult::kNoMatch;
  size_t pos = first_.size();  // the text before pos is used up
  for (const Str& middle : middles_) {
    const size_t at = FindText(text, middle, pos);
    if (at == kNone) return LikeResult::kNoMatch;
    pos = at + middle.size();
  }
  const bool fits = last_.size() <= text.size() - pos &&
                    text.substr(text.size() - last_.size()) == StrView(last_);
  return fits ? LikeResult::kMatch : LikeResult::kNoMatch;
}

bool Like(StrView text, StrView pattern) {
  return MatchLike(text, pattern) == LikeResult::kMatch;
}

}  // namespace zk
