// Text helpers, case folding, the `Like` matcher and field splitting.
#include "text/text.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/compare.h"
#include "text/fields.h"
#include "text/like.h"

namespace zk {
namespace {

// Pins down the text helpers the program builds on: trimming, number parsing, UTF-8 conversion,
// case folding and searching, pattern matching and field splitting. Most tests walk a table of
// inputs with results written out by hand and name the failing row in UTF-8. Two go further,
// folding every 16-bit value and running the matcher on very long input. No test leaves state
// behind for another.
std::string U8(StrView s) { return ToUtf8(s); }

// Only the plain space is trimmed. A tab or an ideographic space (U+3000) stays and also shields
// what lies inside it, so "\ta\t " loses just its last character.
TEST(TextTest, TrimRemovesSpacesOnly) {
  static const struct {
    const char16_t* in;
    const char16_t* both;
    const char16_t* left;
    const char16_t* right;
  } cases[] = {
      {u"  a b  ", u"a b", u"a b  ", u"  a b"},
      {u"\ta\t ", u"\ta\t", u"\ta\t ", u"\ta\t"},
      {u"   ", u"", u"", u""},
      {u"", u"", u"", u""},
      {u"\u3000x\u3000", u"\u3000x\u3000", u"\u3000x\u3000", u"\u3000x\u3000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.in), c.both) << U8(c.in);
    EXPECT_EQ(TrimLeft(c.in), c.left) << U8(c.in);
    EXPECT_EQ(TrimRight(c.in), c.right) << U8(c.in);
  }
}

// Spaces may surround the number but not split the sign from its digits, and only ASCII digits
// count. The whole int range is accepted and one step beyond either end fails instead of wrapping.
TEST(TextTest, ParseDecimal) {
  static const struct {
    const char16_t* in;
    bool ok;
    int value;
  } cases[] = {
      {u" 12 ", true, 12},
      {u"-5", true, -5},
      {u"+7", true, 7},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, -2147483647 - 1},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"99999999999999999999", false, 0},
      {u"", false, 0},
      {u"  ", false, 0},
      {u"1a", false, 0},
      {u"- 1", false, 0},
      {u"\t1", false, 0},
      {u"１", false, 0},
  };
  for (const auto& c : cases) {
    // A mark no row expects as its value, so the second check shows that a failed parse leaves the
    // caller's variable untouched.
    int value = 12345;
    EXPECT_EQ(ParseDecimal(c.in, &value), c.ok) << U8(c.in);
    EXPECT_EQ(value, c.ok ? c.value : 12345) << U8(c.in);
  }
}

TEST(TextTest, Utf8ConversionsReplaceInvalidSequences) {
  EXPECT_EQ(FromUtf8("ソ表能 a"), u"ソ表能 a");
  EXPECT_EQ(ToUtf8(u"ソ表能 a"), "ソ表能 a");
  // Four bytes become two UTF-16 units, a surrogate pair, and the next line joins them again.
  EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // Overlong, surrogate, above U+10FFFF, truncated, stray continuation.
  EXPECT_EQ(FromUtf8("\xC0\x80"), u"\uFFFD\uFFFD");
  // Each byte of a bad sequence gives its own replacement character, three here, rather than one
  // for the whole sequence.
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf8("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf8("a\xE3\x82"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf8("\x80z"), u"\uFFFDz");
  const char16_t lone[] = {0xD800, u'x', 0};
  EXPECT_EQ(ToUtf8(lone), "\xEF\xBF\xBDx");
}

// Folding maps one unit to one lower-case unit. Characters without such a partner stay, among them
// the multiplication sign 0x00D7 in the middle of the Latin capitals, and so do 0x0130, 0x0131 and
// the final sigma 0x03C2. Kana and kanji are unchanged.
TEST(FoldCaseTest, SingleCharacters) {
  static const struct {
    char16_t in;
    char16_t out;
  } cases[] = {
      {u'A', u'a'},     {u'z', u'z'},     {u'_', u'_'},     {0x00C0, 0x00E0},
      {0x00DE, 0x00FE}, {0x00D7, 0x00D7}, {0x00DF, 0x00DF}, {0x0178, 0x00FF},
      {0x0100, 0x0101}, {0x0101, 0x0101}, {0x0130, 0x0130}, {0x0131, 0x0131},
      {0x01C5, 0x01C6}, {0x0391, 0x03B1}, {0x03A3, 0x03C3}, {0x03C2, 0x03C2},
      {0x0401, 0x0451}, {0x0414, 0x0434}, {0x0531, 0x0561}, {0x10A0, 0x2D00},
      {0x1E00, 0x1E01}, {0x1EA0, 0x1EA1}, {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A},
      {0xFF41, 0xFF41}, {0x2160, 0x2170}, {0x216F, 0x217F}, {0x24B6, 0x24D0},
      {0x24CF, 0x24E9}, {0x3042, 0x3042}, {0x30A2, 0x30A2}, {0xFF71, 0xFF71},
      {0x30BD, 0x30BD}, {0x8868, 0x8868}, {0x80FD, 0x80FD}, {0xFFFD, 0xFFFD},
  };
  for (const auto& c : cases) {
    // Compared as ints so that a failure shows code numbers rather than characters.
    EXPECT_EQ(static_cast<int>(FoldCase(c.in)), static_cast<int>(c.out))
        << std::hex << static_cast<int>(c.in);
  }
}

// Every folded character is its own fold, and FoldCase of a text keeps the
// length: positions stay positions.
TEST(FoldCaseTest, IdempotentAndLengthKeeping) {
  // An int, since a char16_t counter would wrap to 0 after 0xFFFF and the loop would never end.
  for (int c = 0; c < 0x10000; ++c) {
    char16_t f = FoldCase(static_cast<char16_t>(c));
    ASSERT_EQ(FoldCase(f), f) << std::hex << c;
  }
  EXPECT_EQ(FoldCase(u"Dim ＡＢ As ĀΣД ｱア"), u"dim ａｂ as āσд ｱア");
}

// Mode 1 ignores case and mode 0 does not; neither equates full-width with ASCII letters or
// katakana with hiragana. The search may start at from itself: from 5 skips the "Left" at 4 and
// finds "LEFT" at 14. An empty word is found at from as long as from is not past the end.
TEST(FoldCaseTest, FindInMode) {
  static const struct {
    const char16_t* text;
    const char16_t* word;
    size_t from;
    int mode;
    size_t expected;
  } cases[] = {
      {u"Dim X As Long", u"x", 0, 1, 4},
      {u"Dim X As Long", u"x", 0, 0, Str::npos},
      {u"Dim X As Long", u"X", 0, 0, 4},
      {u"x = Left(s) & LEFT(t)", u"left", 5, 1, 14},
      {u"x = Left(s)", u"left", 5, 1, Str::npos},
      {u"ＡＢＣ", u"ａｂｃ", 0, 1, 0},
      {u"ＡＢＣ", u"abc", 0, 1, Str::npos},
      {u"アイ", u"あい", 0, 1, Str::npos},
      {u"ab", u"abc", 0, 1, Str::npos},
      {u"ab", u"", 1, 1, 1},
      {u"ab", u"", 2, 1, 2},
      {u"ab", u"", 3, 1, Str::npos},
      {u"ab", u"b", 3, 1, Str::npos},
      {u"aaB", u"ab", 0, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindInMode(c.text, c.word, c.from, c.mode), c.expected)
        << U8(c.text) << " / " << U8(c.word) << " from " << c.from << " mode "
        << c.mode;
  }
  // Equality needs the same length as well; a matching beginning is not enough.
  EXPECT_TRUE(EqualInMode(u"TEXT1", u"text1", 1));
  EXPECT_FALSE(EqualInMode(u"TEXT1", u"text1", 0));
  EXPECT_FALSE(EqualInMode(u"Text", u"Text1", 1));
}

// A pattern must cover the whole text, and case counts. For "xaybzb" and "*a*b" the first b leaves
// "zb" over, so the second star has to grow to the last b. In "[]]" the list closes at once and
// matches nothing, then the second bracket stands for itself.
TEST(LikeTest, Cases) {
  constexpr LikeResult Y = LikeResult::kMatch;
  constexpr LikeResult N = LikeResult::kNoMatch;
  constexpr LikeResult B = LikeResult::kBadPattern;
  static const struct {
    const char16_t* text;
    const char16_t* pattern;
    LikeResult expected;
  } cases[] = {
      // Settings file lines.
      {u"FixPath=C:\\LOG\\", u"FixPath=*", Y},
      {u"FixPath=", u"FixPath=*", Y},
      {u"fixpath=C:\\", u"FixPath=*", N},
      {u"Recent1=C:\\p\\App.vbp", u"Recent*=*", Y},
      {u"Recent=", u"Recent*=*", Y},
      {u"Recent1", u"Recent*=*", N},
      // Command line words, upper-cased.
      {u"A0 C:\\P\\APP.VBP", u"[!K~][01] *", Y},
      {u"11 X", u"[!K~][01] *", Y},
      {u"A1 ", u"[!K~][01] *", Y},
      {u"K0 C:\\P.VBP", u"[!K~][01] *", N},
      {u"~1 C:\\P.VBP", u"[!K~][01] *", N},
      {u"A2 C:\\P.VBP", u"[!K~][01] *", N},
      {u"A0C:\\P.VBP", u"[!K~][01] *", N},
      // Declarations that define no variable (text starts with a space).
      {u" Private Const A As Long = 1", u"* Const * = *", Y},
      {u" Const A = 1", u"* Const * = *", Y},
      {u" Public Constant = 1", u"* Const * = *", N},
      {u" Const A", u"* Const * = *", N},
      {u" Private Declare Function F Lib \"k\" ()", u"* Declare *", Y},
      {u" Private Declared As Long", u"* Declare *", N},
      // Project group members.
      {u"C:\\P\\APP.VBP", u"*.VB[PG]", Y},
      {u"GROUP.VBG", u"*.VB[PG]", Y},
      {u"A.VBX", u"*.VB[PG]", N},
      {u"a.vbp", u"*.VB[PG]", N},
      {u"A.VBP.BAK", u"*.VB[PG]", N},
      // Single-character elements.
      {u"a", u"?", Y},
      {u"", u"?", N},
      {u"ab", u"?", N},
      {u"ソ", u"?", Y},
      {u"x5y", u"x#y", Y},
      {u"xay", u"x#y", N},
      {u"x１y", u"x#y", N},
      {u"bx", u"[a-c]x", Y},
      {u"dx", u"[a-c]x", N},
      {u"Bx", u"[a-c]x", N},
      {u"d", u"[!a-c]", Y},
      {u"a", u"[!a-c]", N},
      {u"-", u"[a-]", Y},
      {u"-", u"[-a]", Y},
      {u"b", u"[a-]", N},
      {u"*", u"[*]", Y},
      {u"a", u"[*]", N},
      {u"[", u"[[]", Y},
      {u"!", u"[!!]", N},
      {u"5", u"[0-9a-f]", Y},
      {u"e", u"[0-9a-f]", Y},
      {u"g", u"[0-9a-f]", N},
      {u"]", u"]", Y},
      {u"表", u"[表能]", Y},
      // "[]" stands for the zero-length text; "[!]" for any one character.
      {u"", u"[]", Y},
      {u"ab", u"a[]b", Y},
      {u"a", u"[]", N},
      {u"x", u"[!]", Y},
      {u"", u"[!]", N},
      // Runs and backtracking.
      {u"", u"", Y},
      {u"x", u"", N},
      {u"", u"*", Y},
      {u"", u"**[]*", Y},
      {u"xaybzb", u"*a*b", Y},
      {u"xaybzc", u"*a*b", N},
      {u"aaa", u"a*a", Y},
      {u"a", u"a*a", N},
      {u"abcabd", u"*abd", Y},
      {u"abc", u"a*?", Y},
      {u"ab", u"a*??", N},
      // Malformed patterns, whatever the text.
      {u"", u"[", B},
      {u"abc", u"a[bc", B},
      {u"x", u"*[!", B},
      {u"b", u"[z-a]", B},
      {u"]", u"[]]", Y},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchLike(c.text, c.pattern), c.expected)
        << U8(c.text) << " Like " << U8(c.pattern);
    // Like has only true and false, so a malformed pattern looks like a plain mismatch here; the
    // check above tells the two apart.
    EXPECT_EQ(Like(c.text, c.pattern), c.expected == Y)
        << U8(c.text) << " Like " << U8(c.pattern);
  }
}

// Many stars against a long text that almost matches: the walk stays
// polynomial and uses no stack per star.
TEST(LikeTest, LongTextManyStars) {
  Str text(200000, u'a');
  // Every star can take its a at once, but no b follows, so the matcher must give up without
  // trying all the ways to share 200,000 letters among five stars.
  EXPECT_EQ(MatchLike(text, u"*a*a*a*a*b"), LikeResult::kNoMatch);
  // Changing only the last letter turns the same walk into a match.
  text.back() = u'b';
  EXPECT_EQ(MatchLike(text, u"*a*a*a*a*b"), LikeResult::kMatch);
  Str stars(50000, u'*');
  EXPECT_EQ(MatchLike(text, stars + u"b"), LikeResult::kMatch);
}

// A delimiter ends a field, so one at the end adds nothing: "a,b," has two fields and "a,b,," has
// three. Empty text has none. Quotes do not protect a comma, spaces are kept, and a longer
// delimiter must match in full, which leaves "b,c" whole when splitting at ", ".
TEST(FieldsTest, Split) {
  static const struct {
    const char16_t* text;
    const char16_t* delimiter;
    std::vector<Str> fields;
  } cases[] = {
      {u"", u",", {}},
      {u"a", u",", {u"a"}},
      {u"a,b,", u",", {u"a", u"b"}},
      {u"a,b,,", u",", {u"a", u"b", u""}},
      {u",a", u",", {u"", u"a"}},
      {u"a,,b", u",", {u"a", u"", u"b"}},
      {u",", u",", {u""}},
      {u" a , \"b,c\"", u",", {u" a ", u" \"b", u"c\""}},
      {u"/A0 x//!", u"/", {u"", u"A0 x", u"", u"!"}},
      {u"Begin  VB.Form", u" ", {u"Begin", u"", u"VB.Form"}},
      {u"a, b,c, ", u", ", {u"a", u"b,c"}},
      {u"ソ,表", u",", {u"ソ", u"表"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitFields(c.text, c.delimiter), c.fields)
        << U8(c.text) << " at " << U8(c.delimiter);
  }
}

}  // namespace
}  // namespace zk
