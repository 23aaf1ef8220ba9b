// The checked language's `Like` operator with binary comparison: "*" any run
// of characters, "?" one character, "#" one digit 0-9, "[list]" one character
// of the list (ranges a-z allowed), "[!list]" one character not in it; every
// other character matches itself exactly.
#ifndef ZENKARO_TEXT_LIKE_H_
#define ZENKARO_TEXT_LIKE_H_

#include <vector>

#include "text/text.h"

namespace zk {

enum class LikeResult { kNoMatch, kMatch, kBadPattern };

// Matches the whole text against pattern. A "[" without its "]" makes the
// pattern malformed: kBadPattern, whatever the text. Runs in O(text x
// pattern) time without recursion.
LikeResult MatchLike(StrView text, StrView pattern);
// True only for kMatch.
bool Like(StrView text, StrView pattern);

// A pattern read once and matched against many texts (a user word against
// every line): Match(text) is MatchLike(text, pattern).
class LikePattern {
 public:
  explicit LikePattern(StrView pattern);
  LikeResult Match(StrView text) const;

 private:
  enum class Form { kPlain, kStars, kWildcards, kBad };
  Form form_;
  Str pattern_;
  // kStars: the text before the first "*", the texts between two "*" and
  // the text after the last one.
  Str first_;
  std::vector<Str> middles_;
  Str last_;
};

}  // namespace zk

#endif  // ZENKARO_TEXT_LIKE_H_
