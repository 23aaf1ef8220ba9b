// The quick shapes of the routines that run on every line, against plain
// versions of the same rules: byte-wise searches of UTF-16 text and the
// search of a part by its first two characters, decoding in
// steps of eight bytes, line ends found with memchr (also over many blocks
// of CR-only lines), the filters in front of the use counts of locals and
// the default property references, and the segment walk of `Like`.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/body_checks.h"
#include "analysis/locals.h"
#include "analysis/text_scan.h"
#include "check_test_support.h"
#include "platform/platform.h"
#include "text/find.h"
#include "text/like.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

std::string U8(StrView s) { return ToUtf8(s); }

Str RandomText(std::mt19937& random, const std::vector<Str>& tokens,
               int count) {
  Str text;
  for (int i = 0; i < count; ++i) text += tokens[random() % tokens.size()];
  return text;
}

// --- searches ------------------------------------------------------------

// Characters that share a byte with the ones looked for: "い" (U+3044) has
// the low byte of "D", U+4422 the high byte of "D" and the low byte of a
// quote, U+2722 and U+2227 hold the byte of an apostrophe.
const std::vector<Str> kSearchTokens = {
    u"D",      u"o",      u"\"", u"'",   u"い", u"\u4422", u"\u2722",
    u"\u2227", u"\u0A27", u"Do", u"DoE", u" ",  u"E",      u"\u4444"};

TEST(FindTest, AgreesWithFindOnCharactersSharingBytes) {
  const std::vector<char16_t> units = {u'D',  u'"',      u'\'',
                                       u'い', u'\u2722', u'\u4444'};
  const std::vector<Str> parts = {u"Do",     u"DoE", u"\"'", u"いD",
                                  u"\u2722", u"D",   u"oo"};
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    const Str text = RandomText(random, kSearchTokens, random() % 24);
    const StrView view = text;
    for (size_t from = 0; from <= text.size() + 1; ++from) {
      for (char16_t c : units) {
        ASSERT_EQ(view.find(c, from), FindUnit(text, c, from))
            << U8(text) << " / " << int{c} << " @" << from;
      }
      for (const Str& part : parts) {
        ASSERT_EQ(view.find(part, from), FindText(text, part, from))
            << U8(text) << " / " << U8(part) << " @" << from;
      }
    }
  }
}

// Texts of every length up to several blocks of eight starts, parts of one
// to six characters made of "a", "b" and units that share a byte with "a"
// (U+0161, U+6100), from every position: the search of a part by its first
// two characters, eight starts at a time and then the last ones, gives
// the index find gives.
TEST(FindTest, PartsByTheirFirstTwoCharactersAsFind) {
  const std::vector<Str> units = {u"a", u"b", u"\u0161", u"\u6100"};
  std::mt19937 random(23);
  size_t found = 0;
  for (int round = 0; round < 4000; ++round) {
    const Str text = RandomText(random, units, random() % 41);
    const Str part = RandomText(random, units, 1 + random() % 6);
    const StrView view = text;
    for (size_t from = 0; from <= text.size() + 1; ++from) {
      const size_t want = view.find(part, from);
      ASSERT_EQ(want, FindText(text, part, from))
          << U8(text) << " / " << U8(part) << " @" << from;
      found += want != StrView::npos;
    }
  }
  EXPECT_GT(found, 10000u);  // the parts do occur
}

// StartsWith and EndsWith compare bytes: the same answers as comparing the
// characters, for texts and parts of every length (empty ones included)
// made of characters that share a byte.
TEST(FindTest, StartsAndEndsAsTheCharacterCompare) {
  std::mt19937 random(31);
  for (int round = 0; round < 20000; ++round) {
    const Str text = RandomText(random, kSearchTokens, random() % 5);
    const Str part = RandomText(random, kSearchTokens, random() % 3);
    const StrView t = text, p = part;
    const bool starts = t.size() >= p.size() && t.substr(0, p.size()) == p;
    const bool ends =
        t.size() >= p.size() && t.substr(t.size() - p.size()) == p;
    ASSERT_EQ(starts, StartsWith(text, part)) << U8(text) << " / " << U8(part);
    ASSERT_EQ(ends, EndsWith(text, part)) << U8(text) << " / " << U8(part);
  }
}

TEST(FindTest, EmptyTextsAndParts) {
  EXPECT_EQ(FindUnit(u"", u'a'), StrView::npos);
  EXPECT_EQ(FindText(u"", u"a"), StrView::npos);
  EXPECT_EQ(FindText(u"abc", u""), 0u);
  EXPECT_EQ(FindText(u"abc", u"", 3), 3u);
  EXPECT_EQ(FindText(u"abc", u"", 4), StrView::npos);
  EXPECT_EQ(FindText(u"ab", u"abc"), StrView::npos);
}

// --- decoding and line ends ----------------------------------------------

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = MakeSystemPlatform();
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("zenkaro_fast_" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The lines the platform reads from a file holding `bytes`.
  std::vector<Str> ReadLines(const std::string& bytes) {
    {
      std::ofstream out(dir_ / "lines.txt", std::ios::binary);
      out << bytes;
    }
    Str path = (dir_ / "lines.txt").u16string();
    for (char16_t& c : path) {
      if (c == u'/') c = u'\\';
    }
    std::vector<Str> lines;
    auto reader = platform_->OpenTextRead(path);
    EXPECT_TRUE(reader != nullptr);
    if (reader == nullptr) return lines;
    Str line;
    while (reader->ReadLine(&line)) lines.push_back(line);
    EXPECT_FALSE(reader->failed());
    return lines;
  }

  std::unique_ptr<Platform> platform_;
  fs::path dir_;
};

// Each piece decodes on its own to what it gives inside a longer text (no
// piece ends in a lead byte), so a text made of them must decode to the
// pieces' texts one after the other, wherever the eight-byte steps fall.
TEST_F(TextFileTest, DecodingInStepsAgreesWithPieceByPiece) {
  const std::vector<std::string> pieces = {
      "a",        "abcdefg",  "abcdefgh", "abcdefghijklmnop",
      " ",        "\x82\xA0", "\x83\x5C", "\x8A\xBF",
      "\xB1",     "\x80",     "\xA0",     "\xFF",
      "\x85\x40", "\x81 ",    "\xF0\x40", std::string("\0", 1)};
  std::mt19937 random(5);
  std::string file;
  std::vector<Str> expected;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    Str text;
    const int count = random() % 20;
    for (int i = 0; i < count; ++i) {
      const std::string& piece = pieces[random() % pieces.size()];
      bytes += piece;
      text += platform_->FromAnsi(piece);
    }
    ASSERT_EQ(U8(text), U8(platform_->FromAnsi(bytes))) << round;
    file += bytes + "\r\n";
    expected.push_back(text);
  }
  EXPECT_EQ(ReadLines(file), expected);
}

// Lines ended by CR alone over several blocks of the reader, then lines
// ended by LF and by CR LF, and a last line without a terminator.
TEST_F(TextFileTest, CrOnlyLinesOverManyBlocks) {
  std::string bytes;
  std::vector<Str> expected;
  for (int i = 0; i < 60000; ++i) {
    const std::string line = "cr line " + std::to_string(i);
    bytes += line + "\r";
    expected.push_back(FromUtf8(line));
  }
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "lf line " + std::to_string(i);
    bytes += line + (i % 2 == 0 ? "\n" : "\r\n");
    expected.push_back(FromUtf8(line));
  }
  bytes += "last";
  expected.push_back(u"last");
  EXPECT_EQ(ReadLines(bytes), expected);
}

// --- use counts of locals ------------------------------------------------

bool OneOf(StrView set, char16_t c) { return set.find(c) != StrView::npos; }

// The rule as written: each occurrence searched from the end of the one
// before it; a use follows the line's start or one of " (,#=-" and comes
// before the line's end, one of " ().,;:" or a type-suffix character.
int RefUseCount(StrView line, StrView name) {
  int count = 0;
  for (size_t at = line.find(name); at != StrView::npos;
       at = line.find(name, at + name.size())) {
    const size_t after = at + name.size();
    const bool starts = at == 0 || OneOf(u" (,#=-", line[at - 1]);
    const bool ends = after == line.size() || OneOf(u" ().,;:", line[after]) ||
                      OneOf(u"$%&#!@", line[after]);
    if (starts && ends) ++count;
  }
  return count;
}

using FastCheckTest = CheckTest;

// Names that hold the characters before a use, one character long, not
// ASCII, or standing at the very end of a line; short names that hold
// each character that can end a use (not counted from the words).
TEST_F(FastCheckTest, UseCountsOfUnusualNames) {
  const std::vector<Str> tokens = {u"a", u"b",  u"-", u" ", u"(", u"=", u",",
                                   u"#", u"漢", u".", u"$", u"y", u"x", u"字",
                                   u")", u":",  u";", u"%", u"&", u"!", u"@"};
  const std::vector<Str> names = {u"a-b", u"x y", u"=",    u"漢", u"ab",  u"a",
                                  u"b(",  u"-a",  u"漢字", u"x",  u"a.b", u"b)",
                                  u"a$",  u"a#",  u"x,y",  u"a:", u"a!",  u"b@",
                                  u"x%",  u"y&",  u"a;"};
  std::mt19937 random(99);
  int uses = 0;
  for (int round = 0; round < 6000; ++round) {
    const Str line = RandomText(random, tokens, 1 + random() % 12);
    FileScan& s = Direct(kModule);
    for (const Str& name : names) s.locals.push_back({name, 0, 1});
    CountLocalUses(s, line);
    for (const LocalEntry& e : s.locals) {
      ASSERT_EQ(RefUseCount(line, e.name), e.use_count)
          << U8(line) << " / " << U8(e.name);
      uses += e.use_count;
    }
  }
  EXPECT_GT(uses, 1000);
}

// The same rule with the type-suffix characters of the table.
int RefUseCountWith(StrView line, StrView name, StrView suffixes) {
  int count = 0;
  for (size_t at = line.find(name); at != StrView::npos;
       at = line.find(name, at + name.size())) {
    const size_t after = at + name.size();
    const bool starts = at == 0 || OneOf(u" (,#=-", line[at - 1]);
    const bool ends = after == line.size() || OneOf(u" ().,;:", line[after]) ||
                      OneOf(suffixes, line[after]);
    if (starts && ends) ++count;
  }
  return count;
}

// The walk from use start to use start: runs of "=" and "-" (use starts
// that end no word), names that begin or end other names, one name entered
// twice, full-width characters, and tables whose type-suffix characters
// include a letter or a character past U+005F (a name holding one is
// searched for by itself).
TEST_F(FastCheckTest, UseCountsFromTheWordsOfTheLine) {
  const std::vector<Str> tokens = {u"ab", u"a",  u"b", u"=",  u"-",  u" ",
                                   u"(",  u")",  u"$", u"x",  u"漢", u"Ａ",
                                   u"@",  u"\t", u";", u"ba", u"aＡ"};
  const std::vector<Str> names = {u"a",  u"ab", u"ba", u"ab",  u"aＡ", u"Ａ",
                                  u"bx", u"x",  u"漢", u"a漢", u"aba"};
  const struct {
    std::vector<Str> chars;
    Str written;  // the one-character entries, as the rule sees them
  } tables[] = {
      {{u"$", u"%", u"&", u"#", u"!", u"@"}, u"$%&#!@"},
      {{u"x", u"漢", u"$$", u""}, u"x漢"},
  };
  std::mt19937 random(41);
  int uses = 0;
  for (const auto& table : tables) {
    state_.tables.type_suffix_chars = table.chars;
    for (int round = 0; round < 5000; ++round) {
      const Str line = RandomText(random, tokens, 1 + random() % 14);
      FileScan& s = Direct(kModule);
      for (const Str& name : names) s.locals.push_back({name, 0, 1});
      CountLocalUses(s, line);
      for (const LocalEntry& e : s.locals) {
        ASSERT_EQ(RefUseCountWith(line, e.name, table.written), e.use_count)
            << U8(line) << " / " << U8(e.name);
        uses += e.use_count;
      }
    }
  }
  EXPECT_GT(uses, 5000);
}

// Lines up to a few hundred characters (the words found in blocks of 16 and
// 64 units, words that run past the end of a block, a line's last part
// shorter than a block), with names entered between the lines of a
// procedure, counted over several lines. The tokens hold every character
// that can start or end a use, ones that lie near them ("!" "'" "*" "/"
// "<" digits) and ones that share a byte with them (U+0120, U+FF08,
// U+2028, U+3000). The tables: those of VB6 (the words found in blocks),
// and ones that differ from them (found character by character).
TEST_F(FastCheckTest, UseCountsOfLongLinesOverSeveralLines) {
  const Str long_name(70, u'q');
  // Names that hold a character before or after a use at the start, in
  // the middle or in the last block of the name: searched for by
  // themselves, and tokens of the lines too.
  const std::vector<Str> unusual = {u"qq:q",
                                    u"q=q",
                                    u"qqqqqqqqq@",
                                    u"q=qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
                                    u"qqqqqqqqqqqqqqqqq(q",
                                    u"qqqqqqqqqqqqqqqq.qqqq"};
  std::vector<Str> tokens = {
      u"a",      u"ab",     u"ba", u"s",  u" ",
      u" ",      u"(",      u")",  u",",  u".",
      u";",      u":",      u"=",  u"-",  u"#",
      u"$",      u"%",      u"&",  u"!",  u"@",
      u"'",      u"*",      u"/",  u"<",  u"1",
      u"9",      u"x1",     u"\"", u"\t", u"\u0120",
      u"\uFF08", u"\u2028", u"漢", u"q",  u"qqqqqqqqqqqqqqqqqqqq",
      u"\u3000", long_name};
  // Names of one length, first and last character that differ in one
  // unit of the middle (compared four units at a time), and tokens of them.
  const std::vector<Str> alike = {u"qqqqqqqqq", u"qqqqqqqaq", u"qqqaqqqqq",
                                  u"qaqqqqqqq", u"qqaq",      u"qaqq"};
  std::vector<Str> names = {u"a",  u"ab",     u"ba",         u"s",
                            u"x1", u"漢",     u"q",          u"b",
                            u"ab", long_name, Str(64, u'q'), u"a-b"};
  names.insert(names.end(), alike.begin(), alike.end());
  tokens.insert(tokens.end(), unusual.begin(), unusual.end());
  tokens.insert(tokens.end(), alike.begin(), alike.end());
  names.insert(names.end(), unusual.begin(), unusual.end());
  const struct {
    std::vector<Str> chars;
    Str written;
  } tables[] = {
      {{u"$", u"%", u"&", u"#", u"!", u"@"}, u"$%&#!@"},
      {{u"@", u"!", u"#", u"&", u"%", u"$", u"$$"}, u"$%&#!@"},
      {{u"$", u"%", u"&", u"#", u"!"}, u"$%&#!"},
      {{u"$", u"%", u"&", u"#", u"!", u"@", u"1"}, u"$%&#!@1"},
  };
  std::mt19937 random(7);
  int uses = 0;
  for (const auto& table : tables) {
    state_.tables.type_suffix_chars = table.chars;
    for (int round = 0; round < 1000; ++round) {
      FileScan& s = Direct(kModule);
      std::vector<int> expected;
      for (int line_number = 0; line_number < 8; ++line_number) {
        for (int added = random() % 3; added > 0; --added) {
          s.locals.push_back({names[random() % names.size()], 0, 1});
          expected.push_back(0);
        }
        const int length =
            random() % 4 == 0 ? 1 + random() % 8 : 1 + random() % 160;
        const Str line = RandomText(random, tokens, length);
        CountLocalUses(s, line);
        for (size_t k = 0; k < s.locals.size(); ++k) {
          expected[k] += RefUseCountWith(line, s.locals[k].name, table.written);
          ASSERT_EQ(expected[k], s.locals[k].use_count)
              << U8(line) << " / " << U8(s.locals[k].name) << " / "
              << U8(table.written);
        }
      }
      for (int count : expected) uses += count;
    }
  }
  EXPECT_GT(uses, 10000);
}

// A declaration as the rule reads it: the elements SplitArguments makes of
// the list, each naming what stands before its first " As " (trimmed), or
// else its trimmed text less a type-suffix character, and then a Variant.
struct RefDeclaration {
  std::vector<Str> names;
  int variants = 0;
};
RefDeclaration RefDeclare(StrView line) {
  const size_t list_start = line.substr(0, 4) == u"Dim " ? 4 : 7;
  auto trimmed = [](StrView text) {
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    return text;
  };
  RefDeclaration out;
  for (const ArgElement& element :
       SplitArguments(line.substr(std::min(list_start, line.size())))) {
    const StrView text = element.text;
    const size_t as = text.find(u" As ");
    StrView name = trimmed(text.substr(0, as));
    if (as == StrView::npos) {
      if (!name.empty() && OneOf(u"$%&#!@", name.back())) {
        name.remove_suffix(1);
      } else {
        ++out.variants;
      }
    }
    out.names.emplace_back(name);
  }
  return out;
}

// Declarations with and without literals and parenthesised groups, ", "
// and "," and trailing separators, empty elements, more elements than a
// plain list holds: the locals entered and the Variants reported.
TEST_F(FastCheckTest, DeclarationsAsTheArgumentSplit) {
  const std::vector<Str> tokens = {
      u"a",    u"b1",   u" ",
      u" ",    u", ",   u", ",
      u",",    u"As",   u" As ",
      u" As ", u"Long", u"$",
      u"%",    u"(",    u")",
      u"\"",   u"x()",  u"1 To 5",
      u"漢",   u"@",    u"a, b, c, d, e, f, g, h, i, j, k"};
  std::mt19937 random(5);
  int names = 0;
  for (int round = 0; round < 4000; ++round) {
    const Str line = (random() % 2 == 0 ? Str(u"Dim ") : Str(u"Static ")) +
                     RandomText(random, tokens, random() % 16);
    FileScan& s = Direct(kModule);
    s.line_counter = 4;
    HandleLocalDeclaration(s, line);
    const RefDeclaration want = RefDeclare(line);
    ASSERT_EQ(want.names.size(), s.locals.size()) << U8(line);
    for (size_t k = 0; k < s.locals.size(); ++k) {
      ASSERT_EQ(want.names[k], s.locals[k].name) << U8(line);
      ASSERT_EQ(4, s.locals[k].line);
    }
    int variants = 0;
    for (const std::string& row : DirectRows()) {
      if (row.find("暗黙Variant") != std::string::npos) ++variants;
    }
    ASSERT_EQ(want.variants, variants) << U8(line);
    names += static_cast<int>(s.locals.size());
  }
  EXPECT_GT(names, 10000);
}

// --- default properties --------------------------------------------------

// The names of controls compared in the user's mode, also full-width ones.
TEST_F(FastCheckTest, DefaultPropertiesOfFullWidthNames) {
  state_.tables.control_defaults = {{u"ListBox", u"Text"}};
  static const struct {
    const char16_t* line;
    int mode;
    size_t reported;
  } cases[] = {
      {u"x = ｌｉｓｔ.Text", 1, 1},    {u"x = ＬＩＳＴ.Text", 1, 1},
      {u"x = ｌｉｓｔ.Text", 0, 0},    {u"x = Ｌｉｓｔ.Text", 0, 1},
      {u"x = Ｌｉｓｔ(1).Text", 1, 1}, {u"x = Ｌｉｓｔ Text", 1, 0},
      {u"Ｌ.Text = Ｌ.Text", 1, 2},
  };
  for (const auto& c : cases) {
    state_.settings.compare_mode = c.mode;
    FileScan& s = Direct(kForm);
    s.controls = {{u"Ｌｉｓｔ", 0, true}, {u"Ｌ", 0, false}};
    CheckDefaultProperties(s, c.line);
    EXPECT_EQ(DirectRows().size(), c.reported)
        << U8(c.line) << " mode " << c.mode;
  }
}

// --- Like ----------------------------------------------------------------

// One element of a pattern: "*", or a test of one character.
struct LikeElement {
  bool star = false;
  char16_t kind = 0;  // '?', '#', '[' (a list) or the character itself
  StrView list;       // the list's body, without "!"
  bool negated = false;

  bool Takes(char16_t t) const {
    if (kind == u'?') return true;
    if (kind == u'#') return t >= u'0' && t <= u'9';
    if (kind != u'[') return kind == t;
    bool in = false;
    for (size_t q = 0; q < list.size(); ++q) {
      if (q + 2 < list.size() && list[q + 1] == u'-') {
        in = in || (list[q] <= t && t <= list[q + 2]);
        q += 2;
      } else {
        in = in || list[q] == t;
      }
    }
    return in != negated;
  }
};

// Like by dynamic programming over the pattern's elements: matched[j] tells
// whether the text read so far matches the first j elements.
LikeResult RefLike(StrView text, StrView pattern) {
  std::vector<LikeElement> elements;
  for (size_t p = 0; p < pattern.size(); ++p) {
    LikeElement e;
    e.star = pattern[p] == u'*';
    e.kind = pattern[p];
    if (pattern[p] == u'[') {
      const size_t end = pattern.find(u']', p + 1);
      if (end == StrView::npos) return LikeResult::kBadPattern;
      StrView body = pattern.substr(p + 1, end - p - 1);
      p = end;
      if (body.empty()) continue;  // "[]" takes no character
      if (body[0] == u'!') {
        e.negated = true;
        body.remove_prefix(1);
      }
      for (size_t q = 0; q + 2 < body.size(); ++q) {
        if (body[q + 1] != u'-') continue;
        if (body[q] > body[q + 2]) return LikeResult::kBadPattern;
        q += 2;
      }
      e.list = body;
    }
    elements.push_back(e);
  }
  const size_t m = elements.size();
  std::vector<bool> matched(m + 1, false);
  matched[0] = true;
  for (size_t j = 0; j < m && elements[j].star; ++j) matched[j + 1] = true;
  for (char16_t t : text) {
    std::vector<bool> next(m + 1, false);
    for (size_t j = 0; j < m; ++j) {
      next[j + 1] = elements[j].star ? matched[j + 1] || next[j]
                                     : matched[j] && elements[j].Takes(t);
    }
    matched = next;
  }
  return matched[m] ? LikeResult::kMatch : LikeResult::kNoMatch;
}

TEST(FastLikeTest, AgreesWithTheElementByElementMatch) {
  const std::vector<Str> pattern_tokens = {u"a",  u"b",     u"*",    u"?",
                                           u"#",  u"[a-b]", u"[!a]", u"[]",
                                           u"ab", u"*ab",   u"1"};
  const std::vector<Str> text_tokens = {u"a", u"b", u"1", u"-", u"ab", u"ba"};
  std::mt19937 random(7);
  int matches = 0;
  for (int round = 0; round < 60000; ++round) {
    const Str pattern = RandomText(random, pattern_tokens, random() % 7);
    const Str text = RandomText(random, text_tokens, random() % 10);
    const LikeResult want = RefLike(text, pattern);
    ASSERT_EQ(static_cast<int>(want),
              static_cast<int>(MatchLike(text, pattern)))
        << U8(text) << " Like " << U8(pattern);
    matches += want == LikeResult::kMatch;
  }
  EXPECT_GT(matches, 3000);
}

// A pattern read once (a user word's) gives what MatchLike gives, also for
// patterns of stars and plain texts only, empty parts between stars, and
// malformed lists.
TEST(FastLikeTest, PatternReadOnceAgreesWithMatchLike) {
  const std::vector<Str> pattern_tokens = {u"a", u"b",  u"*",  u"**", u"ab",
                                           u"?", u"[a", u"[]", u"]",  u"漢"};
  const std::vector<Str> text_tokens = {u"a", u"b", u"ab", u"ba", u"漢", u"*"};
  std::mt19937 random(8);
  int matches = 0;
  for (int round = 0; round < 20000; ++round) {
    const Str pattern = RandomText(random, pattern_tokens, random() % 6);
    const LikePattern read(pattern);
    for (int k = 0; k < 4; ++k) {
      const Str text = RandomText(random, text_tokens, random() % 9);
      const LikeResult want = MatchLike(text, pattern);
      ASSERT_EQ(static_cast<int>(want), static_cast<int>(read.Match(text)))
          << U8(text) << " Like " << U8(pattern);
      matches += want == LikeResult::kMatch;
    }
  }
  EXPECT_GT(matches, 5000);
}

}  // namespace
}  // namespace zk
