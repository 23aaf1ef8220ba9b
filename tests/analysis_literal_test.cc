// The text routines and line checks against plain, step-by-step versions
// written with 1-based positions as a VB6 programmer would write them
// (Mid, InStr, recursion for nested parentheses). The product's routines
// use faster shapes (one pass, iteration, tables); on every input of small
// alphabets both must give the same answers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/body_checks.h"
#include "analysis/locals.h"
#include "analysis/text_scan.h"
#include "check_test_support.h"
#include "text/compare.h"
#include "text/like.h"

namespace zk {
namespace {

// --- 1-based helpers -----------------------------------------------------

long Len(StrView s) { return static_cast<long>(s.size()); }

// The character at 1-based p, or 0 when there is none.
char16_t Ch(StrView s, long p) {
  return (p >= 1 && p <= Len(s)) ? s[p - 1] : u'\0';
}

// Mid(s, p, n); n < 0 means to the end.
Str Mid(StrView s, long p, long n = -1) {
  if (p > Len(s) || n == 0) return Str();
  if (p < 1) p = 1;
  size_t count = n < 0 ? StrView::npos : static_cast<size_t>(n);
  return Str(s.substr(p - 1, count));
}

// InStr(start, s, w) for a non-empty w: 1-based position or 0.
long InStr(long start, StrView s, StrView w) {
  if (start > Len(s)) return 0;
  size_t at = s.find(w, start - 1);
  return at == StrView::npos ? 0 : static_cast<long>(at) + 1;
}

bool OneOf(StrView set, char16_t c) {
  return c != u'\0' && set.find(c) != StrView::npos;
}

// --- the routines, step by step -------------------------------------------

long RefSkipStringLiteral(StrView t, long pos) {
  long p = pos;
  while (p <= Len(t)) {
    if (Ch(t, p) == u'"') {
      if (Ch(t, p + 1) == u'"') {
        p += 2;
        continue;
      }
      return p;
    }
    ++p;
  }
  return Len(t) + 1;
}

// Recursive on purpose: the inputs here are short.
long RefFindCloseParen(StrView t, long pos) {
  long p = pos;
  while (p <= Len(t)) {
    char16_t c = Ch(t, p);
    if (c == u'"') {
      p = RefSkipStringLiteral(t, p + 1) + 1;
    } else if (c == u'(') {
      p = RefFindCloseParen(t, p + 1) + 1;
    } else if (c == u')') {
      return p;
    } else {
      ++p;
    }
  }
  return Len(t) + 1;
}

Str RefStripComment(StrView t) {
  const long n = Len(t);
  long i = 1;
  while (i <= n) {
    char16_t c = Ch(t, i);
    if (c == u'\'') break;
    if (c == u'"') i = RefSkipStringLiteral(t, i + 1);
    ++i;
  }
  return TrimRight(Mid(t, 1, i - 1));
}

Str RefMaskStringLiterals(StrView text) {
  Str t(text);
  for (;;) {
    long open = InStr(1, t, u"\"");
    if (open == 0) return t;
    long q = InStr(open + 1, t, u"\"");
    while (q != 0 && Ch(t, q + 1) == u'"') q = InStr(q + 2, t, u"\"");
    if (q == 0) return Str(text);
    t = Mid(t, 1, open - 1) + kLiteralPlaceholder + Mid(t, q + 1);
  }
}

std::vector<ArgElement> RefSplitArguments(StrView t) {
  std::vector<ArgElement> out;
  const long n = Len(t);
  long pos = 1, start = 1;
  Str head;
  bool group = false;
  auto element = [&](long end) {
    out.push_back({(group ? head : Str()) + Mid(t, start, end - start), group});
  };
  while (pos <= n) {
    if (Ch(t, pos) == u'"') pos = RefSkipStringLiteral(t, pos + 1) + 1;
    if (Ch(t, pos) == u'(') {
      head = Mid(t, start, pos - start);
      pos = RefFindCloseParen(t, pos + 1) + 1;
      start = pos;
      group = true;
    } else if (Mid(t, pos, 2) == u", ") {
      element(pos);
      group = false;
      pos += 2;
      start = pos;
    } else {
      ++pos;
    }
  }
  if (group || pos > start) element(pos);
  return out;
}

bool RefContainsWord(StrView t, StrView w) {
  for (long i = InStr(1, t, w); i != 0; i = InStr(i + 1, t, w)) {
    long a = i + Len(w);
    bool before = i == 1 || OneOf(u" (#.-", Ch(t, i - 1));
    bool after = a > Len(t) || OneOf(u" ,;().$&#@!%", Ch(t, a));
    if (before && after) return true;
  }
  return false;
}

int RefUseCount(StrView line, StrView name) {
  int count = 0;
  for (long i = InStr(1, line, name); i != 0;
       i = InStr(i + Len(name), line, name)) {
    long a = i + Len(name);
    bool before = i == 1 || OneOf(u" (,#=-", Ch(line, i - 1));
    bool after = a > Len(line) || OneOf(u" ().,;:", Ch(line, a)) ||
                 OneOf(u"$%&#!@", Ch(line, a));
    if (before && after) ++count;
  }
  return count;
}

// InStr in CompareMode: text mode compares the folded texts.
long InStrMode(long start, StrView s, StrView w, int mode) {
  if (mode != 1) return InStr(start, s, w);
  return InStr(start, FoldCase(s), FoldCase(w));
}

// The names that the kind-5 check reports for the line, in order.
std::vector<Str> RefStringFunctions(StrView line, const std::vector<Str>& names,
                                    int mode) {
  std::vector<Str> found;
  const Str m = RefMaskStringLiterals(line);
  for (long k = 0; k < static_cast<long>(names.size()); ++k) {
    const Str& n = names[k];
    long p = 1;
    while (p <= Len(m)) {
      long f = InStrMode(p, m, n, mode);
      if (f == 0) break;
      long a = f + Len(n);
      if ((f != 1 && !OneOf(u" (.,", Ch(m, f - 1))) || Ch(m, a) == u'$') {
        p = a;
        continue;
      }
      if (k <= 20) {
        if (Ch(m, a) != u'(') {
          p = a;
          continue;
        }
      } else {
        if (k == 25 && f > 3 && Mid(m, f - 3, 2) == u"On") break;
        if (a <= Len(m) && !OneOf(u" ().,", Ch(m, a))) {
          p = a;
          continue;
        }
      }
      found.push_back(n);
      p = a;
    }
  }
  return found;
}

// RefStringFunctions for any table of functions: each name searched for
// by itself, with its own flags in place of the built-in indexes.
std::vector<Str> RefStringFunctionsOf(StrView line,
                                      const std::vector<StringFunction>& fns,
                                      int mode) {
  std::vector<Str> found;
  const Str m = RefMaskStringLiterals(line);
  for (const StringFunction& fn : fns) {
    const Str& n = fn.name;
    if (n.empty()) continue;
    long p = 1;
    while (p <= Len(m)) {
      long f = InStrMode(p, m, n, mode);
      if (f == 0) break;
      long a = f + Len(n);
      p = a;
      if ((f != 1 && !OneOf(u" (.,", Ch(m, f - 1))) || Ch(m, a) == u'$') {
        continue;
      }
      if (fn.not_after_on && f > 3 && Mid(m, f - 3, 2) == u"On") break;
      if (fn.needs_paren ? Ch(m, a) != u'('
                         : a <= Len(m) && !OneOf(u" ().,", Ch(m, a))) {
        continue;
      }
      found.push_back(n);
    }
  }
  return found;
}

// The properties that the kind-6 check reports for the line, in order:
// (control name, default property) pairs, searched one control at a time.
std::vector<Str> RefDefaultProperties(
    StrView line, const std::vector<std::pair<Str, Str>>& controls, int mode) {
  std::vector<Str> found;
  if (InStr(1, line, u".WriteProperty(") != 0) return found;
  for (const auto& [name, v] : controls) {
    long p = 1;
    while (p <= Len(line)) {
      long f = InStrMode(p, line, name, mode);
      if (f == 0) break;
      long a = f + Len(name);
      long c = a;
      if (Ch(line, a) == u'(') c = RefFindCloseParen(line, a + 1) + 1;
      if (Ch(line, c) == u'.' && Mid(line, c + 1, Len(v)) == v &&
          Ch(line, c + 1 + Len(v)) != u'.') {
        found.push_back(v);
      }
      p = a;
    }
  }
  return found;
}

// Like, by trying every way a "*" can stretch (recursion: the patterns
// here are short). Returns false for a malformed pattern too; `bad` tells.
struct RefLike {
  StrView pattern;
  bool bad = false;

  // The "]" of the list opening at p (0-based), or npos.
  size_t ListEnd(size_t p) const { return pattern.find(u']', p + 1); }

  // Whether c is in the list [begin, end); marks a descending range bad.
  bool InList(size_t begin, size_t end, char16_t c) {
    bool in = false;
    for (size_t q = begin; q < end; ++q) {
      if (q + 2 < end && pattern[q + 1] == u'-') {
        if (pattern[q] > pattern[q + 2]) bad = true;
        in = in || (pattern[q] <= c && c <= pattern[q + 2]);
        q += 2;
      } else {
        in = in || pattern[q] == c;
      }
    }
    return in;
  }

  bool Match(StrView text, size_t p) {
    if (p == pattern.size()) return text.empty();
    char16_t e = pattern[p];
    if (e == u'*') {
      for (size_t k = 0; k <= text.size(); ++k)
        if (Match(text.substr(k), p + 1)) return true;
      return false;
    }
    if (e == u'[') {
      size_t end = ListEnd(p);
      if (end == StrView::npos) {
        bad = true;
        return false;
      }
      if (end == p + 1) return Match(text, end + 1);  // "[]": nothing
      size_t begin = p + 1;
      bool negated = pattern[begin] == u'!' && begin + 1 <= end;
      if (negated) ++begin;
      bool in = !text.empty() && InList(begin, end, text[0]);
      if (text.empty() || in == negated) return false;
      return Match(text.substr(1), end + 1);
    }
    if (text.empty()) return false;
    bool one = e == u'?' || (e == u'#' ? (text[0] >= u'0' && text[0] <= u'9')
                                       : e == text[0]);
    return one && Match(text.substr(1), p + 1);
  }
};

// Well formed: every "[" has its "]" and no list holds a descending range.
bool RefWellFormed(StrView pattern) {
  RefLike probe{pattern};
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] != u'[') continue;
    size_t end = probe.ListEnd(p);
    if (end == StrView::npos) return false;
    size_t begin = p + 1;
    if (begin < end && pattern[begin] == u'!') ++begin;
    probe.InList(begin, end, u'\0');
    if (probe.bad) return false;
    p = end;
  }
  return true;
}

// --- inputs --------------------------------------------------------------

std::string U8(StrView s) { return ToUtf8(s); }

// Every text up to `max_length` characters over `alphabet`.
std::vector<Str> AllTexts(StrView alphabet, size_t max_length) {
  std::vector<Str> texts = {Str()};
  for (size_t begin = 0, length = 1; length <= max_length; ++length) {
    size_t end = texts.size();
    for (size_t i = begin; i < end; ++i)
      for (char16_t c : alphabet) texts.push_back(texts[i] + c);
    begin = end;
  }
  return texts;
}

// A line made of `count` tokens drawn from `tokens`.
Str RandomLine(std::mt19937& random, const std::vector<Str>& tokens,
               int count) {
  Str line;
  for (int i = 0; i < count; ++i) line += tokens[random() % tokens.size()];
  return line;
}

// --- the text routines ---------------------------------------------------

// Compares every routine with its step-by-step version on one text.
void ExpectSameAsTheSteps(const Str& t) {
  const long n = Len(t);
  for (long pos = 1; pos <= n + 1; ++pos) {
    ASSERT_EQ(RefSkipStringLiteral(t, pos) - 1,
              static_cast<long>(SkipStringLiteral(t, pos - 1)))
        << U8(t) << " @" << pos;
    ASSERT_EQ(RefFindCloseParen(t, pos) - 1,
              static_cast<long>(FindCloseParen(t, pos - 1)))
        << U8(t) << " @" << pos;
  }
  ASSERT_EQ(RefStripComment(t), StripComment(t)) << U8(t);
  ASSERT_EQ(RefMaskStringLiterals(t), MaskStringLiterals(t)) << U8(t);
  std::vector<ArgElement> want = RefSplitArguments(t);
  std::vector<ArgElement> got = SplitArguments(t);
  ASSERT_EQ(want.size(), got.size()) << U8(t);
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(want[i].text, got[i].text) << U8(t) << " #" << i;
    ASSERT_EQ(want[i].is_array, got[i].is_array) << U8(t) << " #" << i;
  }
  // Into a pool kept from text to text, as the checks keep one: the
  // elements filled are the same whatever the pool held before.
  static std::vector<ArgElement> pool = {{u"stale", true}, {u"", false}};
  const size_t count = SplitArguments(t, &pool);
  ASSERT_EQ(want.size(), count) << U8(t);
  for (size_t i = 0; i < count; ++i) {
    ASSERT_EQ(want[i].text, pool[i].text) << U8(t) << " #" << i << " (pool)";
    ASSERT_EQ(want[i].is_array, pool[i].is_array) << U8(t) << " #" << i;
  }
  // As views, into pools kept from text to text as the heads keep them.
  static std::vector<ArgView> views = {{u"stale", true}};
  static std::vector<Str> joined = {u"stale"};
  const size_t viewed = SplitArgumentViews(t, &views, &joined);
  ASSERT_EQ(want.size(), viewed) << U8(t);
  for (size_t i = 0; i < viewed; ++i) {
    ASSERT_EQ(StrView(want[i].text), views[i].text)
        << U8(t) << " #" << i << " (views)";
    ASSERT_EQ(want[i].is_array, views[i].is_array) << U8(t) << " #" << i;
  }
  // The list from every place up to the ")" that closes it, in one walk:
  // as FindCloseParen and the split of the text up to there.
  for (size_t from = 0; from <= t.size(); ++from) {
    const size_t close = FindCloseParen(t, from);
    const std::vector<ArgElement> list =
        RefSplitArguments(t.substr(from, close - from));
    size_t got_close = 0;
    const size_t n =
        SplitArgumentViewsToClose(t, from, &got_close, &views, &joined);
    ASSERT_EQ(close, got_close) << U8(t) << " @" << from;
    ASSERT_EQ(list.size(), n) << U8(t) << " @" << from;
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(StrView(list[i].text), views[i].text)
          << U8(t) << " @" << from << " #" << i;
      ASSERT_EQ(list[i].is_array, views[i].is_array)
          << U8(t) << " @" << from << " #" << i;
    }
  }
}

TEST(LiteralTextScanTest, EveryShortTextOfTheListCharacters) {
  for (const Str& t : AllTexts(u"\"(), a'", 6)) {
    ExpectSameAsTheSteps(t);
    if (HasFatalFailure()) return;
  }
}

TEST(LiteralTextScanTest, LongerTextsOfTheListCharacters) {
  const std::vector<Str> tokens = {u"\"", u"\"\"", u"(", u")", u", ",
                                   u",",  u" ",    u"a", u"'", u"b()"};
  std::mt19937 random(31);
  for (int round = 0; round < 20000; ++round) {
    ExpectSameAsTheSteps(RandomLine(random, tokens, 1 + random() % 16));
    if (HasFatalFailure()) return;
  }
}

// Texts with runs of ordinary characters as long as the blocks the
// searches look at at once (and longer), so that the characters looked for
// fall at every place of a block and after the last whole one: the routines
// agree with their steps, and FindUnitOf with the unit-by-unit search (also
// where a unit shares a byte with one looked for).
TEST(LiteralTextScanTest, TextsWithLongRunsBetweenTheListCharacters) {
  const std::vector<Str> tokens = {
      u"\"", u"(", u")", u", ", u",", u"'", u"a", u"abcdefg", u"abcdefgh",
      u"abcdefghi", u"  表  ", u"abcdefghijklmnopq",
      // Units holding a byte of a quote or a parenthesis: no hits.
      u"\u2822\u2228", u"\u2928"};
  std::mt19937 random(57);
  for (int round = 0; round < 6000; ++round) {
    const Str t = RandomLine(random, tokens, 1 + random() % 12);
    ExpectSameAsTheSteps(t);
    if (HasFatalFailure()) return;
    for (size_t from = 0; from <= t.size(); ++from) {
      size_t want = from;
      while (want < t.size() && t[want] != u'"' && t[want] != u'(' &&
             t[want] != u')') {
        ++want;
      }
      ASSERT_EQ(want, FindUnitOf(t, from, u'"', u'(', u')'))
          << U8(t) << " @" << from;
    }
  }
}

// FindSpacedAs against find, from every position, on texts of the pieces
// of " As " (and units sharing a byte with them), with runs as long as the
// blocks it looks at at once.
TEST(LiteralTextScanTest, SpacedAsAsFind) {
  const std::vector<Str> tokens = {u" ",    u"A",      u"s",      u"As",
                                   u" As ", u" As",    u"a",      u"x",
                                   u"AAs",  u"\u4120", u"\u2073", u"abcdefghi"};
  std::mt19937 random(61);
  for (int round = 0; round < 20000; ++round) {
    const Str t = RandomLine(random, tokens, random() % 14);
    for (size_t from = 0; from <= t.size(); ++from) {
      ASSERT_EQ(StrView(t).find(u" As ", from), FindSpacedAs(t, from))
          << U8(t) << " @" << from;
    }
  }
}

TEST(LiteralTextScanTest, WholeWordsAndUses) {
  for (const Str& t : AllTexts(u"ab (.$_,", 6)) {
    for (StrView w : {StrView(u"a"), StrView(u"ab"), StrView(u"aba")}) {
      ASSERT_EQ(RefContainsWord(t, w), ContainsWord(t, w))
          << U8(t) << " / " << U8(w);
    }
  }
}

TEST(LiteralTextScanTest, LikeAsEveryStretchOfTheStars) {
  const std::vector<Str> texts = AllTexts(u"ab1-!", 3);
  for (const Str& pattern : AllTexts(u"a*?#[]!-1", 5)) {
    const bool well_formed = RefWellFormed(pattern);
    for (const Str& text : texts) {
      RefLike ref{pattern};
      LikeResult want = !well_formed         ? LikeResult::kBadPattern
                        : ref.Match(text, 0) ? LikeResult::kMatch
                                             : LikeResult::kNoMatch;
      ASSERT_EQ(static_cast<int>(want),
                static_cast<int>(MatchLike(text, pattern)))
          << U8(text) << " Like " << U8(pattern);
    }
  }
}

// --- the line checks -----------------------------------------------------

// The words of the kind-5 rows, in order.
std::vector<Str> ReportedWords(const Rows& rows) {
  std::vector<Str> words;
  const std::string lead = "String型関数 ";
  for (const std::string& row : rows) {
    size_t at = row.find(lead);
    if (at == std::string::npos) continue;
    at += lead.size();
    words.push_back(FromUtf8(row.substr(at, row.find("$ の", at) - at)));
  }
  return words;
}

// The numbers k of the user word rows ("ｗｏｒｄk" as their message), in
// order.
std::vector<int> ReportedUserWords(const Rows& rows) {
  std::vector<int> words;
  const std::string lead = "ｗｏｒｄ";
  for (const std::string& row : rows) {
    size_t at = row.find(lead);
    if (at == std::string::npos) continue;
    words.push_back(std::stoi(row.substr(at + lead.size())));
  }
  return words;
}

// The words of the kind-6 rows, in order.
std::vector<Str> ReportedProperties(const Rows& rows) {
  std::vector<Str> words;
  const std::string lead = "既定ﾌﾟﾛﾊﾟﾃｨ ";
  for (const std::string& row : rows) {
    size_t at = row.find(lead);
    if (at == std::string::npos) continue;
    at += lead.size();
    words.push_back(FromUtf8(row.substr(at, row.find(" の", at) - at)));
  }
  return words;
}

class LiteralCheckTest : public CheckTest {
 protected:
  // Random lines of 1 to max_tokens tokens, in both comparison modes: the
  // rows of the check name the functions that the search of each name
  // finds, in order (and the lines do hold calls).
  void ExpectStringFunctionsAsTheSearchOfEachName(
      const std::vector<Str>& tokens, unsigned seed, int rounds,
      unsigned max_tokens) {
    std::vector<Str> names;
    for (const StringFunction& fn : state_.tables.string_functions) {
      names.push_back(fn.name);
    }
    std::mt19937 random(seed);
    size_t reported = 0;
    for (int round = 0; round < rounds; ++round) {
      const Str line = RandomLine(random, tokens, 1 + random() % max_tokens);
      for (int mode : {0, 1}) {
        state_.settings.compare_mode = mode;
        FileScan& s = Direct(kModule);
        CheckStringFunctions(s, line);
        std::vector<Str> want = RefStringFunctions(line, names, mode);
        ASSERT_EQ(want, ReportedWords(DirectRows()))
            << U8(line) << " mode " << mode;
        reported += want.size();
      }
    }
    EXPECT_GT(reported, 1000u);  // the lines do hold calls
  }

  // Four random lines of up to max_tokens tokens in both comparison modes
  // against the search of each of `fns` (the table in use): the rows name
  // what it finds, in order. Returns the number of findings.
  size_t ExpectRandomLinesAsTheSearchOf(const std::vector<StringFunction>& fns,
                                        const std::vector<Str>& line_tokens,
                                        std::mt19937& random,
                                        unsigned max_tokens) {
    size_t reported = 0;
    for (int lines = 0; lines < 4; ++lines) {
      const Str line = RandomLine(random, line_tokens, random() % max_tokens);
      for (int mode : {0, 1}) {
        state_.settings.compare_mode = mode;
        FileScan& s = Direct(kModule);
        CheckStringFunctions(s, line);
        const std::vector<Str> want = RefStringFunctionsOf(line, fns, mode);
        const std::vector<Str> got = ReportedWords(DirectRows());
        EXPECT_EQ(want, got)
            << U8(line) << " mode " << mode << " names " << U8(fns[0].name);
        if (want != got) return reported;
        reported += want.size();
      }
    }
    return reported;
  }

  // The line in both comparison modes on a form of `records`: the rows
  // name the default properties that the search of each of `controls`
  // finds, in order. Returns the number of findings.
  size_t ExpectDefaultPropertiesAsTheSearch(
      const std::vector<ControlRecord>& records,
      const std::vector<std::pair<Str, Str>>& controls, const Str& line) {
    size_t reported = 0;
    for (int mode : {0, 1}) {
      state_.settings.compare_mode = mode;
      FileScan& s = Direct(kForm);
      s.controls = records;
      CheckDefaultProperties(s, line);
      const std::vector<Str> want = RefDefaultProperties(line, controls, mode);
      const std::vector<Str> got = ReportedProperties(DirectRows());
      EXPECT_EQ(want, got) << U8(line) << " mode " << mode << " controls "
                           << records.size();
      if (want != got) return reported;
      reported += want.size();
    }
    return reported;
  }

  // Random lists of 1 to max_words user words (plain words and wildcard
  // patterns, many of the form "*text*") made of units, over random lines:
  // the rows name the words that the rule as written (a plain word
  // anywhere in the line, a wildcard pattern over the whole line) finds,
  // in the order of the list.
  void ExpectUserWordsAsTheRuleAsWritten(const std::vector<Str>& units,
                                         const std::vector<Str>& line_tokens,
                                         unsigned seed, int rounds,
                                         size_t max_words) {
    std::mt19937 random(seed);
    size_t reported = 0;
    for (int round = 0; round < rounds; ++round) {
      std::vector<UserWord> words(1 + random() % max_words);
      for (size_t k = 0; k < words.size(); ++k) {
        UserWord& word = words[k];
        word.match_kind = static_cast<int>(random() % 2);
        word.pattern = RandomLine(random, units, random() % 5);
        if (word.match_kind != 0 && random() % 3 != 0) {
          word.pattern = u"*" + word.pattern + u"*";
        }
        word.message = u"ｗｏｒｄ" + FromUtf8(std::to_string(k));
      }
      state_.tables.user_words = words;
      const Str line = RandomLine(random, line_tokens, random() % 40);
      FileScan& s = Direct(kModule);
      CheckUserWords(s, line);
      std::vector<int> want;
      for (size_t k = 0; k < words.size(); ++k) {
        const bool hit =
            words[k].match_kind == 0
                ? StrView(line).find(words[k].pattern) != Str::npos
                : MatchLike(line, words[k].pattern) == LikeResult::kMatch;
        if (hit) want.push_back(static_cast<int>(k));
      }
      ASSERT_EQ(want, ReportedUserWords(DirectRows())) << U8(line);
      reported += want.size();
    }
    EXPECT_GT(reported, 1000u);  // the lines do hold the words
  }
};

// Lines full of literals, doubled quotes and unclosed ones, over several
// blocks of 16 characters: the names are found where the masked line
// shows them, and a line whose last literal is not closed is searched as
// written.
TEST_F(LiteralCheckTest, StringFunctionsAmongLiteralsAsTheSearchOfEachName) {
  const std::vector<Str> tokens = {
      u"\"",   u"\"\"",  u"\"Mid(\"", u"Mid",    u"Left",   u"Error",  u"On ",
      u" ",    u"(",     u")",        u"$",      u".",      u",",      u"x",
      u"Dir",  u"Str",   u"\" Dir ",  u"ab",     u"\u0122", u"\u2222", u"Chr",
      u"(Str", u" Hex(", u",Dir",     u"\"\"\"", u"Space",  u"cd efg"};
  ExpectStringFunctionsAsTheSearchOfEachName(tokens, 515, 3000, 48);
}

// Random tables of functions (names of one to four characters, with
// letters in both cases, full-width ones, a quote and the first letter of
// the placeholder, which make the search mask the literals first) over
// lines that also hold U+212A, which folds to "k", against the search of
// each name: the filter of first
// two characters, the chains and the literal handling hold for any table.
TEST_F(LiteralCheckTest, StringFunctionTablesAsTheSearchOfEachName) {
  const std::vector<Str> name_units = {u"a", u"A",  u"b",  u"k",  u"K", u"Z",
                                       u"z", u"\"", u"ｂ", u"Ｂ", u"("};
  const std::vector<Str> line_tokens = {
      u"a",  u"A",  u"b",  u"B",  u"k",      u"K", u"Z",    u"z",
      u"\"", u" ",  u"(",  u")",  u".",      u",", u"$",    u"On ",
      u"ab", u"Ab", u"kK", u"ｂ", u"\u212A", u"x", u"\"\"", u"(a"};
  std::mt19937 random(8080);
  size_t reported = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<StringFunction> fns;
    const size_t count = 1 + random() % 6;
    while (fns.size() < count) {
      StringFunction fn;
      fn.name = RandomLine(random, name_units, 1 + random() % 4);
      // A name that can overlap itself is not found at every occurrence by
      // the search that goes on after each (the built-in ones cannot).
      bool overlaps = false;
      for (size_t k = 1; k < fn.name.size(); ++k) {
        const StrView n = fn.name;
        for (int mode : {0, 1}) {
          if (EqualInMode(n.substr(0, k), n.substr(n.size() - k), mode)) {
            overlaps = true;
          }
        }
      }
      if (overlaps) continue;
      fn.needs_paren = random() % 2 == 0;
      fns.push_back(fn);
    }
    fns[random() % fns.size()].not_after_on = random() % 2 == 0;
    state_.tables.string_functions = fns;
    reported += ExpectRandomLinesAsTheSearchOf(fns, line_tokens, random, 40);
    if (HasFailure()) return;
  }
  EXPECT_GT(reported, 1000u);  // the lines do hold calls
}

// Tables that mix names of up to eight units, which are compared unit by
// unit against both ways a letter can be written, with longer ones (nine
// to twelve units), which are compared by folding, over lines made of the
// names themselves in other cases, with U+212A for "k", pieces of them and
// the characters around calls.
TEST_F(LiteralCheckTest, LongAndShortStringFunctionNamesAsTheSearchOfEachName) {
  const std::vector<Str> name_units = {u"a", u"B", u"k", u"ｂ", u"x"};
  std::mt19937 random(9090);
  size_t reported = 0;
  for (int round = 0; round < 1500; ++round) {
    std::vector<StringFunction> fns;
    const size_t count = 1 + random() % 5;
    while (fns.size() < count) {
      StringFunction fn;
      const size_t units =
          random() % 2 == 0 ? 1 + random() % 8 : 9 + random() % 4;
      // "x" first and never again: no name can overlap itself.
      fn.name = u"x" + RandomLine(random, {u"a", u"B", u"k", u"ｂ"},
                                  static_cast<int>(units - 1));
      fn.needs_paren = random() % 2 == 0;
      fns.push_back(fn);
    }
    state_.tables.string_functions = fns;
    std::vector<Str> line_tokens = {u" ", u"(",      u")",  u".", u",",
                                    u"$", u"\u212A", u"\"", u"X"};
    line_tokens.insert(line_tokens.end(), name_units.begin(), name_units.end());
    for (const StringFunction& fn : fns) {
      Str other_case = fn.name;
      for (char16_t& c : other_case) {
        if (c == u'a')
          c = u'A';
        else if (c == u'B')
          c = u'b';
        else if (c == u'k')
          c = random() % 2 == 0 ? u'K' : u'\u212A';
        else if (c == u'ｂ')
          c = u'Ｂ';
      }
      line_tokens.push_back(fn.name);
      line_tokens.push_back(other_case);
      line_tokens.push_back(fn.name.substr(0, fn.name.size() - 1));
    }
    reported += ExpectRandomLinesAsTheSearchOf(fns, line_tokens, random, 24);
    if (HasFailure()) return;
  }
  EXPECT_GT(reported, 1000u);  // the lines do hold calls
}

TEST_F(LiteralCheckTest, StringFunctionsAsTheSearchOfEachName) {
  const std::vector<Str> tokens = {
      u"Mid", u"B",  u"Left",  u"left",    u"Trim",   u"L",    u"Error",
      u"On ", u"On", u"on ",   u" ",       u"(",      u")",    u"$",
      u".",   u",",  u"\"",    u"Dir",     u"DIR",    u"Str",  u"ing",
      u"x",   u"#",  u"Input", u"Command", u"ＭＩＤ", u"Ｍid", u"Ｅrror",
  };
  ExpectStringFunctionsAsTheSearchOfEachName(tokens, 2024, 6000, 12);
}

// Lines of every length up to several blocks of 16 characters, with
// characters that share a byte with " (.," (U+0120, U+2820, U+2E00, U+FF0C)
// and full-width ones, so that the positions after which a call can start
// are found the same way at every place of a line and at its end.
TEST_F(LiteralCheckTest, StringFunctionsInLongLinesAsTheSearchOfEachName) {
  const std::vector<Str> tokens = {
      u"Mid",    u"MidB",   u"Left",   u"LEFT",   u"Trim",   u"Error",
      u"On ",    u"On",     u" ",      u"(",      u")",      u"$",
      u".",      u",",      u"\"(x\"", u"Dir",    u"Format", u"Chr",
      u"x",      u"\u0120", u"\u2820", u"\u2E00", u"\uFF0C", u"\u2C28",
      u"ＭＩＤ", u"Ｍid",   u"ab",     u"Hex",    u"Space",  u"Str",
      u" Mid(",  u",Dir ",  u".Str(",  u"(Error"};
  ExpectStringFunctionsAsTheSearchOfEachName(tokens, 77, 3000, 40);
}

// The user words against the rule as written (a plain word anywhere in the
// line, a wildcard pattern over the whole line), with words and lines made
// of characters that share a byte with others (U+4F44, U+0144), the units
// U+00FF and U+0100 at the edge of what the pair filter packs, wildcard
// characters, lists and malformed ones, over lines of several blocks of 16.
TEST_F(LiteralCheckTest, UserWordsAsTheRuleAsWritten) {
  const std::vector<Str> units = {
      u"D",      u"o",      u"E",      u"a",      u"b",  u" ", u".",
      u"*",      u"?",      u"#",      u"[",      u"]",  u"!", u"-",
      u"\u00FF", u"\u0100", u"\u4F44", u"\u0144", u"ｏ", u"1"};
  const std::vector<Str> line_tokens = {
      u"D",  u"o",   u"E",   u"a",     u"b",      u" ",      u".",
      u"*",  u"?",   u"#",   u"[",     u"]",      u"!",      u"Do",
      u"Eb", u"oD",  u"1",   u"ab",    u"\u00FF", u"\u0100", u"\u4F44",
      u"ｏ", u"aDo", u".a ", u"\u0144"};
  ExpectUserWordsAsTheRuleAsWritten(units, line_tokens, 4242, 3000, 5);
}

// Lists of up to 70 words, so that their texts start with more characters
// than one pass compares at once (several groups, a character's words in
// one group) and the words found take more than one word of bits, with
// texts repeated and "*text*" patterns among plain words, over lines of up
// to several blocks of 16.
TEST_F(LiteralCheckTest, LongUserWordListsAsTheRuleAsWritten) {
  const std::vector<Str> units = {
      u"a", u"b", u"c", u"d", u"e", u"f",      u"g",      u"h",  u"i",     u"j",
      u"k", u"A", u"*", u"?", u" ", u"\u3042", u"\u4261", u"ｏ", u"\u00FF"};
  const std::vector<Str> line_tokens = {
      u"a",  u"b",  u"c",  u"d", u"e", u"f",      u"g",      u"h",
      u"i",  u"j",  u"k",  u"A", u" ", u"ab",     u"cd",     u"efg",
      u"hi", u"jk", u"ka", u"*", u"?", u"\u3042", u"\u4261", u"ｏ"};
  ExpectUserWordsAsTheRuleAsWritten(units, line_tokens, 1717, 1500, 70);
}

TEST_F(LiteralCheckTest, DefaultPropertiesAsTheSearchOfEachControl) {
  state_.tables.control_defaults = {{u"ListBox", u"Text"},
                                    {u"Label", u"Caption"}};
  const std::vector<std::pair<Str, Str>> controls = {{u"List1", u"Text"},
                                                     {u"L", u"Caption"}};
  const std::vector<Str> tokens = {
      u"List1",    u"list1", u"L",     u"(",    u")",
      u"\"",       u"\"\"",  u".Text", u".",    u"a",
      u".Caption", u"T",     u" ",     u"Text", u".WriteProperty(",
  };
  std::mt19937 random(4711);
  size_t reported = 0;
  for (int round = 0; round < 6000; ++round) {
    const Str line = RandomLine(random, tokens, 1 + random() % 16);
    reported += ExpectDefaultPropertiesAsTheSearch(
        {{u"List1", 0, true}, {u"L", 1, false}}, controls, line);
    if (HasFailure()) return;
  }
  EXPECT_GT(reported, 300u);  // the lines do hold such references
}

// Many controls at once, drawn at random: names that end other names, that
// differ only in case, that can overlap themselves ("LL", "aba"), one
// without a default property to check; every control with a property of
// its own, so that the order of the rows shows the order of the search.
TEST_F(LiteralCheckTest, DefaultPropertiesOfManyControlsAsTheLiteralSearch) {
  const std::vector<Str> properties = {u"Text", u"Caption", u"Value",
                                       u"List", u"Tag",     u"T"};
  state_.tables.control_defaults.clear();
  for (const Str& v : properties) {
    state_.tables.control_defaults.push_back({u"Class" + v, v});
  }
  const std::vector<Str> names = {u"List1", u"list1", u"st1", u"1",  u"L",
                                  u"LL",    u"aba",   u"ab",  u"a",  u"Ｌ",
                                  u"ｌ",    u"LiSt1", u"T",   u"Tag"};
  const std::vector<Str> tokens = {
      u"List1", u"list1", u"L",        u"LL",   u"a",      u"b",
      u"ab",    u"1",     u"Ｌ",       u"ｌ",   u"(",      u")",
      u"\"",    u".",     u".Text",    u".T",   u".Tag",   u".Value",
      u".List", u" ",     u".Caption", u"Text", u".Text.", u"s",
  };
  std::mt19937 random(90210);
  size_t reported = 0;
  for (int round = 0; round < 12000; ++round) {
    std::vector<ControlRecord> records;
    std::vector<std::pair<Str, Str>> controls;
    const size_t count = 1 + random() % 8;
    for (size_t k = 0; k < count; ++k) {
      const Str& name = names[random() % names.size()];
      bool taken = false;  // the form enters each name once
      for (const ControlRecord& r : records) taken = taken || r.name == name;
      if (taken) continue;
      // Index 6 is past the table: a control without a default property.
      const int index = static_cast<int>(random() % (properties.size() + 1));
      records.push_back({name, index, false});
      if (index < static_cast<int>(properties.size())) {
        controls.emplace_back(name, properties[index]);
      }
    }
    const Str line = RandomLine(random, tokens, 1 + random() % 14);
    reported += ExpectDefaultPropertiesAsTheSearch(records, controls, line);
    if (HasFailure()) return;
  }
  EXPECT_GT(reported, 1000u);  // the lines do hold such references
}

// Forms of up to 90 controls whose names, of one to five characters from a
// few units (letters in both cases, a full-width one, a digit), end one
// another in many ways, each control with a property of its own, over lines
// of up to several blocks of 8 characters: the index of names read
// backwards (its table of edges, its nodes of one child and of many, the
// controls of a name differing only in case) finds what the search of each
// control finds, in the same order.
TEST_F(LiteralCheckTest, DefaultPropertiesOfLargeFormsAsTheLiteralSearch) {
  const std::vector<Str> units = {u"a", u"b", u"A", u"1", u"ａ"};
  std::mt19937 random(31337);
  size_t reported = 0;
  for (int round = 0; round < 600; ++round) {
    state_.tables.control_defaults.clear();
    std::vector<ControlRecord> records;
    std::vector<std::pair<Str, Str>> controls;
    std::vector<Str> tokens = {u"(", u")", u".", u" ", u"\"", u"a", u"1"};
    const size_t count = 1 + random() % 90;
    for (size_t k = 0; k < count; ++k) {
      const Str name = RandomLine(random, units, 1 + random() % 5);
      bool taken = false;  // the form enters each name once
      for (const ControlRecord& r : records) taken = taken || r.name == name;
      if (taken) continue;
      const Str v = u"P" + FromUtf8(std::to_string(records.size()));
      state_.tables.control_defaults.push_back({u"C" + v, v});
      records.push_back(
          {name, static_cast<int>(state_.tables.control_defaults.size() - 1),
           false});
      controls.emplace_back(name, v);
      tokens.push_back(name);
      tokens.push_back(u"." + v);
    }
    for (int lines = 0; lines < 8; ++lines) {
      const Str line = RandomLine(random, tokens, 1 + random() % 24);
      reported += ExpectDefaultPropertiesAsTheSearch(records, controls, line);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(reported, 1000u);  // the lines do hold such references
}

// Controls entered between two lines of one file (the index follows the
// list) and a change of the comparison mode on the same file.
TEST_F(LiteralCheckTest, DefaultPropertiesFollowTheGrowingList) {
  state_.tables.control_defaults = {{u"TextBox", u"Text"}};
  state_.settings.compare_mode = 0;
  FileScan& s = Direct(kForm);
  const Str line = u"x = Text1.Text & text2.Text";
  CheckDefaultProperties(s, line);  // no controls yet
  s.controls.push_back({u"Text1", 0, false});
  CheckDefaultProperties(s, line);
  s.controls.push_back({u"Text2", 0, false});
  CheckDefaultProperties(s, line);
  state_.settings.compare_mode = 1;
  CheckDefaultProperties(s, line);
  EXPECT_EQ(std::vector<Str>({u"Text", u"Text", u"Text", u"Text"}),
            ReportedProperties(DirectRows()));
}

TEST_F(LiteralCheckTest, UseCountsAsTheSearchOfEachName) {
  const std::vector<Str> tokens = {u"a", u"ab", u"b", u" ", u"(", u",", u"=",
                                   u"-", u"+",  u".", u"$", u":", u"_", u"#"};
  std::mt19937 random(77);
  int uses = 0;
  for (int round = 0; round < 6000; ++round) {
    const Str line = RandomLine(random, tokens, 1 + random() % 10);
    FileScan& s = Direct(kModule);
    s.locals = {{u"a", 0, 1}, {u"ab", 0, 1}, {u"aba", 0, 1}, {u"", 0, 1}};
    CountLocalUses(s, line);
    for (const LocalEntry& e : s.locals) {
      int want = e.name.empty() ? 0 : RefUseCount(line, e.name);
      ASSERT_EQ(want, e.use_count) << U8(line) << " / " << U8(e.name);
      uses += want;
    }
  }
  EXPECT_GT(uses, 1000);
}

}  // namespace
}  // namespace zk
