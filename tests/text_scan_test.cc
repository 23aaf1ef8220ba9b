// The text routines under every check: comments, literals, parentheses,
// argument lists and whole words.
#include "analysis/text_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk {
namespace {

// Feeds small hand-written texts to the scanning routines and compares each result with a value
// worked out by hand; a failing row is printed as UTF-8. Beyond those tables, the masking is
// checked against a slow reference on every short quote pattern and against a quote count on a
// line cut at each position, and very deep or long inputs go through the same routines. The tests
// share only the placeholder constant and keep no state, so their order does not matter.
std::string U8(StrView s) { return ToUtf8(s); }

// Held as a Str so that rows can join it to literals with +, and taken from the constant so that
// no row spells out its text.
const Str kDummy = kLiteralPlaceholder;

// The mark must open the line, and Rem counts only in this exact case with a space after it: "Rem
// " is a comment, while "Rem" alone or followed by a tab is not.
TEST(TextScanTest, IsCommentLine) {
  static const struct {
    const char16_t* line;
    bool comment;
  } cases[] = {
      {u"' note", true},    {u"'", true},           {u"Rem note", true},
      {u"Rem ", true},      {u"Rem", false},        {u"rem note", false},
      {u"REM note", false}, {u"Remark = 1", false}, {u"x = 1 ' c", false},
      {u"", false},         {u"Rem\tnote", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsCommentLine(c.line), c.comment) << U8(c.line);
}

// Only an apostrophe outside a literal cuts the line. Rem gets no special treatment, so "a = 1:
// Rem don't" is cut inside the word. An unclosed literal hides the apostrophe after it, and the
// trimming at the end takes spaces but leaves a tab.
TEST(TextScanTest, StripComment) {
  static const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"s = \"it's\" ' note", u"s = \"it's\""},
      {u"x = 1   'c", u"x = 1"},
      {u"' whole line", u""},
      {u"a = 1: Rem c", u"a = 1: Rem c"},
      {u"s = \"a\"\"'b\" 'c", u"s = \"a\"\"'b\""},
      {u"s = \"abc 'x", u"s = \"abc 'x"},
      {u"a = 1: Rem don't", u"a = 1: Rem don"},
      {u"x = 1   ", u"x = 1"},
      {u"x = 1\t'c", u"x = 1\t"},
      {u"s = \"ソ表能\" ' 予構", u"s = \"ソ表能\""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripComment(c.in), c.out) << U8(c.in);
}

TEST(TextScanTest, SkipStringLiteralAndFindCloseParen) {
  static const struct {
    const char16_t* text;
    // The position just after the opening quote or parenthesis. Both results are the index of the
    // closing character itself, or the text's size when there is none: in "(a(b)c) d" the match
    // for index 0 is at 6. A start past the end also gives the size.
    size_t pos;
    size_t literal_end;
    size_t paren_end;
  } cases[] = {
      {u"\"ab\"", 1, 3, 4},
      {u"\"a\"\"b\" x", 1, 5, 8},
      {u"\"abc", 1, 4, 4},
      {u"\"\"", 1, 1, 2},
      {u"\"a\"\"", 1, 4, 4},
      {u"(a)", 1, 3, 2},
      {u"(a(b)c) d", 1, 9, 6},
      {u"(a, \")\") b)", 1, 4, 7},
      {u"(a, \"(\") b)", 1, 4, 7},
      {u"(a(b", 1, 4, 4},
      {u"(a \"x)", 1, 3, 6},
      {u"x", 1, 1, 1},
      {u"x", 5, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SkipStringLiteral(c.text, c.pos), c.literal_end) << U8(c.text);
    EXPECT_EQ(FindCloseParen(c.text, c.pos), c.paren_end) << U8(c.text);
  }
}

TEST(TextScanTest, DeepNestingCostsNoStack) {
  const size_t depth = 100000;
  // The quoted parenthesis in the middle must not count. If it did, the depth would be one too
  // high at the last ")" and the result would be the text's size, not size - 3.
  Str text = u"(" + Str(depth, u'(') + u"\"(\"" + Str(depth, u')') + u") x";
  EXPECT_EQ(FindCloseParen(text, 1), text.size() - 3);
  Str open = Str(depth, u'(');
  EXPECT_EQ(FindCloseParen(open, 1), open.size());
  std::vector<ArgElement> split = SplitArguments(u"a" + text + u", b");
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].text, u"a x");
  EXPECT_TRUE(split[0].is_array);
  EXPECT_EQ(split[1].text, u"b");
  EXPECT_EQ(StripComment(open + u"'x"), open);
}

TEST(TextScanTest, MaskStringLiterals) {
  // One unclosed literal leaves the whole text as it was, including literals closed before it.
  // Four quotes in a row are a single literal that holds one quote.
  static const struct {
    const char16_t* in;
    Str out;
  } cases[] = {
      {u"a = \"x\" & \"\"\"\" & b",
       u"a = " + kDummy + u" & " + kDummy + u" & b"},
      {u"a = \"x\" & \"y", u"a = \"x\" & \"y"},
      {u"no literal", u"no literal"},
      {u"\"\"", kDummy},
      {u"\"a\"\"b\"c", kDummy + u"c"},
      {u"\"a\" \"b\"", kDummy + u" " + kDummy},
      {u"s = \"表\" & \"ソ\"", u"s = " + kDummy + u" & " + kDummy},
      {u"\"", u"\""},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskStringLiterals(c.in), c.out) << U8(c.in);
}

// The masking as the replace-and-restart loop describes it, kept simple on
// purpose to check the one-scan version against.
Str MaskByReplacing(Str text) {
  // Kept because earlier literals may already be replaced when an unclosed one turns up.
  const Str original = text;
  // Each pass removes one closed literal and searches again from the start, so the loop ends only
  // because the placeholder holds no quote.
  for (;;) {
    size_t open = text.find(u'"');
    if (open == Str::npos) return text;
    // A quote followed by another is content, so the search resumes after the pair: in "a""b" the
    // quote at 2 is skipped with its twin and the literal closes at 5.
    size_t close = text.find(u'"', open + 1);
    while (close != Str::npos && close + 1 < text.size() &&
           text[close + 1] == u'"')
      close = text.find(u'"', close + 2);
    if (close == Str::npos) return original;
    text.replace(open, close - open + 1, kLiteralPlaceholder);
  }
}

// Every text of up to eight characters over quote, letter and space: the
// masking equals the replacing loop, and the routines never leave the text.
TEST(TextScanTest, EveryShortTextOfQuotes) {
  const char16_t alphabet[] = {u'"', u'a', u' '};
  for (int length = 0; length <= 8; ++length) {
    int count = 1;
    for (int k = 0; k < length; ++k) count *= 3;
    for (int code = 0; code < count; ++code) {
      Str text;
      // Reads code as base-3 digits, lowest first, so each code gives a different text: length 3
      // and code 5 give space, a, quote.
      for (int k = 0, rest = code; k < length; ++k, rest /= 3)
        text.push_back(alphabet[rest % 3]);
      ASSERT_EQ(MaskStringLiterals(text), MaskByReplacing(text)) << U8(text);
      for (size_t pos = 0; pos <= text.size(); ++pos) {
        ASSERT_LE(SkipStringLiteral(text, pos), text.size()) << U8(text);
        ASSERT_LE(FindCloseParen(text, pos), text.size()) << U8(text);
      }
      ASSERT_LE(StripComment(text).size(), text.size()) << U8(text);
    }
  }
}

// A line cut at every position: wherever a literal is left open the masking
// gives the cut text back, and nothing reads past its end.
TEST(TextScanTest, UnclosedLiteralAtEveryPosition) {
  const Str line =
      u"Call F(a, \"b, (c)\", \"x\"\"y\", d(\")\")) ' e \"f\" & \"表\"";
  for (size_t cut = 0; cut <= line.size(); ++cut) {
    const Str text = line.substr(0, cut);
    // A doubled quote adds two to the count, so an odd count means an open literal. Quotes in the
    // trailing comment count too, because the masking does not look for comments.
    const bool open = std::count(text.begin(), text.end(), u'"') % 2 == 1;
    const Str masked = MaskStringLiterals(text);
    if (open) {
      EXPECT_EQ(masked, text);
    } else {
      EXPECT_EQ(masked.find(u'"'), Str::npos) << U8(text);
    }
    // Index 7 is just after "Call F(", so the shortest cuts also start the search beyond their
    // end.
    EXPECT_LE(FindCloseParen(text, 7), text.size()) << U8(text);
    for (const ArgElement& e : SplitArguments(text))
      EXPECT_LE(e.text.size(), text.size()) << U8(text);
    EXPECT_EQ(StripComment(text).size() <= text.size(), true) << U8(text);
  }
}

// Elements part at a comma followed by a space, outside literals and parentheses; "a,b" therefore
// stays whole. A parenthesized group is dropped from the text and sets is_array, and a separator
// at the end adds no empty element.
TEST(TextScanTest, SplitArguments) {
  struct Element {
    Str text;
    bool is_array;
  };
  static const struct {
    const char16_t* in;
    std::vector<Element> out;
  } cases[] = {
      {u"ByVal a As Long, b() As String",
       {{u"ByVal a As Long", false}, {u"b As String", true}}},
      {u"", {}},
      {u"a, ", {{u"a", false}}},
      {u"Optional s As String = \"a, b\", c",
       {{u"Optional s As String = \"a, b\"", false}, {u"c", false}}},
      {u"a(1 To 3, 2) As Long, b", {{u"a As Long", true}, {u"b", false}}},
      {u"a,b", {{u"a,b", false}}},
      {u" a ,  b", {{u" a ", false}, {u" b", false}}},
      {u"a(), ", {{u"a", true}}},
      {u"x(", {{u"x", true}}},
      {u"s = \"open, x", {{u"s = \"open, x", false}}},
      {u"Optional t = \"(\", u()",
       {{u"Optional t = \"(\"", false}, {u"u", true}}},
      {u"ソ As String, 表() As Long",
       {{u"ソ As String", false}, {u"表 As Long", true}}},
      {u"a(1) As New C(2), b", {{u" As New C", true}, {u"b", false}}},
  };
  for (const auto& c : cases) {
    std::vector<ArgElement> got = SplitArguments(c.in);
    ASSERT_EQ(got.size(), c.out.size()) << U8(c.in);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.out[i].text) << U8(c.in) << " #" << i;
      EXPECT_EQ(got[i].is_array, c.out[i].is_array) << U8(c.in) << " #" << i;
    }
  }
}

// A rejected hit does not end the search: " total_x total " fails at the first place and succeeds
// at the second. Case counts, and Japanese letters join words as Latin ones do.
TEST(TextScanTest, ContainsWord) {
  static const struct {
    const char16_t* text;
    const char16_t* word;
    bool found;
  } cases[] = {
      {u" x = total1 ", u"total", false},
      {u" x = total ", u"total", true},
      {u" total_x total ", u"total", true},
      {u" xtotal_ ", u"total", false},
      {u" f(total) ", u"total", true},
      {u" Print #total, 1 ", u"total", true},
      {u" Me.total$ ", u"total", true},
      {u" x-total% ", u"total", true},
      {u" x.totalx ", u"total", false},
      {u" Total ", u"total", false},
      {u"total", u"total", true},
      {u" _total ", u"total", false},
      {u" total&;", u"total", true},
      {u" a!total@ ", u"total", false},
      {u" ソ表 = 表 ", u"表", true},
      {u" ソ表 ", u"表", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContainsWord(c.text, c.word), c.found)
        << U8(c.text) << " / " << U8(c.word);
  }
}

// One physical line of a megabyte: each routine goes through it once.
TEST(TextScanTest, MegabyteLine) {
  Str line;
  const int literals = 40000;
  for (int i = 0; i < literals; ++i) line += u"v(i), \"a, 'b\" & ";
  line += u"total ' end";
  // The filler extends the comment, not the code. Each piece has 16 characters, so the line holds
  // 640,011 before padding; more than 65,535 pieces would make this unsigned subtraction wrap.
  line += Str((1 << 20) - line.size(), u'x');
  ASSERT_EQ(line.size(), size_t{1} << 20);

  Str code = StripComment(line);
  EXPECT_TRUE(EndsWith(code, u"& total"));
  Str masked = MaskStringLiterals(code);
  EXPECT_EQ(masked.find(u'"'), Str::npos);
  // The difference is unsigned and wraps when the placeholder is shorter than the literal, but the
  // sum wraps back to the right size.
  EXPECT_EQ(masked.size(), code.size() + literals * (kDummy.size() -
                                                     Str(u"\"a, 'b\"").size()));
  EXPECT_TRUE(ContainsWord(u" " + masked + u" ", u"total"));
  std::vector<ArgElement> split = SplitArguments(masked);
  // Each "v(i), " ends one element, and the final "total" belongs to the one left over.
  ASSERT_EQ(split.size(), static_cast<size_t>(literals) + 1);
  EXPECT_EQ(split[0].text, u"v");
  EXPECT_TRUE(split[0].is_array);
  EXPECT_EQ(split[1].text, kDummy + u" & v");
}

}  // namespace
}  // namespace zk
