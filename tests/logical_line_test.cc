// Physical lines joined at the continuation mark.
#include "analysis/logical_line.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/text_scan.h"

namespace zk {
namespace {

// Hands out a fixed list of physical lines.
class VectorReader : public TextReader {
 public:
  explicit VectorReader(std::vector<Str> lines) : lines_(std::move(lines)) {}
  bool ReadLine(Str* text, std::string* raw) override {
    if (next_ == lines_.size()) return false;
    *text = lines_[next_++];
    if (raw != nullptr) raw->clear();
    return true;
  }
  bool failed() const override { return false; }
  long long size() const override { return -1; }

 private:
  std::vector<Str> lines_;
  size_t next_ = 0;
};

struct Logical {
  Str text;
  int counter;  // the counter after the line was read
  bool operator==(const Logical& o) const {
    return text == o.text && counter == o.counter;
  }
};

std::vector<Logical> ReadAll(const std::vector<Str>& lines, JoinForm form) {
  VectorReader reader(lines);
  std::vector<Logical> out;
  Str line = u"stale";
  int counter = 0;
  while (ReadLogicalLine(reader, form, &line, &counter))
    out.push_back({line, counter});
  return out;
}

// The scanner's form read with its closing joins, turned into the
// reference form.
std::vector<Logical> ReadBothForms(const std::vector<Str>& lines) {
  VectorReader reader(lines);
  std::vector<Logical> out;
  Str line = u"stale";
  std::vector<size_t> joins = {7};
  Str reference = u"stale";
  int counter = 0;
  while (ReadLogicalLine(reader, &line, &counter, &joins)) {
    ReferenceForm(line, joins, &reference);
    out.push_back({reference, counter});
  }
  return out;
}

std::string Describe(const std::vector<Str>& lines) {
  std::string s;
  for (const Str& l : lines) s += "[" + ToUtf8(l) + "]";
  return s;
}

TEST(LogicalLineTest, Joining) {
  static const struct {
    std::vector<Str> physical;
    std::vector<Logical> scanner;
    std::vector<Logical> reference;
  } cases[] = {
      {{u"Call Foo(a, _", u"    b)"},
       {{u"Call Foo(a, b)", 2}},
       {{u"Call Foo(a, b)", 2}}},
      {{u"Call Foo(a _", u")"}, {{u"Call Foo(a)", 2}}, {{u"Call Foo(a )", 2}}},
      {{u"Foo(a, _", u"b _", u"  ) ", u"x"},
       {{u"Foo(a, b)", 3}, {u"x", 4}},
       {{u"Foo(a, b )", 3}, {u"x", 4}}},
      {{u"' note _", u"x = 1"}, {{u"' note x = 1", 2}}, {{u"' note x = 1", 2}}},
      {{u"  a = 1  ", u"", u"\tb\t", u"   "},
       {{u"a = 1", 1}, {u"", 2}, {u"\tb\t", 3}, {u"", 4}},
       {{u"a = 1", 1}, {u"", 2}, {u"\tb\t", 3}, {u"", 4}}},
      {{u"a_", u"b"}, {{u"a_", 1}, {u"b", 2}}, {{u"a_", 1}, {u"b", 2}}},
      {{u"a _", u"", u"b"}, {{u"a ", 2}, {u"b", 3}}, {{u"a ", 2}, {u"b", 3}}},
      {{u"a _\t", u"b"},
       {{u"a _\t", 1}, {u"b", 2}},
       {{u"a _\t", 1}, {u"b", 2}}},
      {{u"x = a _", u"  _", u"  + b"},
       {{u"x = a + b", 3}},
       {{u"x = a + b", 3}}},
      {{u"s = \"表\" & _", u"\"ソ\""},
       {{u"s = \"表\" & \"ソ\"", 2}},
       {{u"s = \"表\" & \"ソ\"", 2}}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(c.physical, JoinForm::kScanner), c.scanner)
        << Describe(c.physical);
    EXPECT_EQ(ReadAll(c.physical, JoinForm::kReference), c.reference)
        << Describe(c.physical);
    EXPECT_EQ(ReadBothForms(c.physical), c.reference) << Describe(c.physical);
  }
}

// Random lines with continuations to ")" and to other text: the reference
// form rebuilt from the scanner's form and its closing joins is the one
// read directly.
TEST(LogicalLineTest, ReferenceFormFromTheScannersForm) {
  const std::vector<Str> pieces = {u"a", u" ",  u")",  u"_",  u" _",
                                   u"(", u"\"", u"表", u" )", u""};
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    std::vector<Str> lines;
    for (int n = 1 + random() % 6; n > 0; --n) {
      Str line;
      for (int k = random() % 5; k > 0; --k) {
        line += pieces[random() % pieces.size()];
      }
      lines.push_back(line);
    }
    lines.push_back(u"end");  // no continuation mark on the last line
    ASSERT_EQ(ReadAll(lines, JoinForm::kReference), ReadBothForms(lines))
        << Describe(lines);
  }
}

// A continuation mark on the last line: the file's analysis fails, with the
// text joined so far and every physical line counted.
TEST(LogicalLineTest, ContinuationOnLastLineFails) {
  static const struct {
    std::vector<Str> physical;
    Str joined;
    int counter;
  } cases[] = {
      {{u"x = 1", u"Call F(a, _"}, u"Call F(a, _", 2},
      {{u"a _", u"  b _  "}, u"a b _", 2},
      {{u"  ' c _"}, u"' c _", 1},
  };
  for (JoinForm form : {JoinForm::kScanner, JoinForm::kReference}) {
    for (const auto& c : cases) {
      VectorReader reader(c.physical);
      Str line;
      int counter = 0;
      try {
        while (ReadLogicalLine(reader, form, &line, &counter)) {
        }
        ADD_FAILURE() << "no failure: " << Describe(c.physical);
      } catch (const AnalysisError& e) {
        EXPECT_EQ(e.text(), ReadPastEndError().text());
      }
      EXPECT_EQ(line, c.joined) << Describe(c.physical);
      EXPECT_EQ(counter, c.counter) << Describe(c.physical);
    }
  }
}

// 20,000 random lines of fewer than max_pieces pieces: the comment cut is
// the one StripCommentLength gives, and it holds a quote when it does.
void ExpectCommentCutAsStripCommentLength(const std::vector<Str>& pieces,
                                          unsigned seed, unsigned max_pieces) {
  std::mt19937 random(seed);
  for (int round = 0; round < 20000; ++round) {
    Str line;
    for (int k = random() % max_pieces; k > 0; --k) {
      line += pieces[random() % pieces.size()];
    }
    bool holds_quote = false;
    const size_t cut = CommentCut(line, &holds_quote);
    ASSERT_EQ(cut, StripCommentLength(line)) << ToUtf8(line);
    ASSERT_EQ(holds_quote, line.substr(0, cut).find(u'"') != Str::npos)
        << ToUtf8(line);
  }
}

// Random lines of quotes, apostrophes, spaces and other characters, most
// of them shorter than the sixteen units looked at at once: the cut is the
// one StripCommentLength gives, and it holds a quote when it does. Units
// that share a byte with a quote or an apostrophe (U+2722, U+0122, U+0127,
// U+FF02, U+8027) are neither.
TEST(LogicalLineTest, CommentCutEqualsStripCommentLength) {
  const std::vector<Str> pieces = {
      u"a",  u" ",    u"\"",     u"'",      u"\"\"",   u"表",     u"abc",
      u"  ", u"Rem ", u"\u2722", u"\u0122", u"\u0127", u"\uFF02", u"\u8027"};
  ExpectCommentCutAsStripCommentLength(pieces, 21, 14);
}

// Lines of one physical line each, indented and followed by runs of
// spaces of every length around the eight units the trim steps over at once
// (tabs and full-width spaces stay): each is read as Trim gives it.
TEST(LogicalLineTest, LinesTrimmedAsTrim) {
  const std::vector<Str> pieces = {u" ",      u"    ",  u"   ",
                                   u"\t",     u"a",     u"x = 1",
                                   u"\u3000", u"     ", u"        "};
  std::mt19937 random(17);
  std::vector<Str> lines;
  std::vector<Logical> want;
  for (int round = 0; round < 5000; ++round) {
    Str line;
    for (int k = random() % 9; k > 0; --k) {
      line += pieces[random() % pieces.size()];
    }
    lines.push_back(line);
    want.push_back({Trim(line), round + 1});
  }
  ASSERT_EQ(ReadAll(lines, JoinForm::kScanner), want);
}

// The same with runs of other characters around the sixteen units looked
// at at once (and the eight of a line shorter than sixteen), so that quotes
// and apostrophes fall at every place of a block and among the units after
// the last whole block.
TEST(LogicalLineTest, CommentCutOfLinesWithLongRuns) {
  const std::vector<Str> pieces = {u"\"",
                                   u"'",
                                   u" ",
                                   u"abcdefg",
                                   u"abcdefgh",
                                   u"abcdefghi",
                                   u"表表表",
                                   u"\"\"",
                                   u"x",
                                   u"abcdefghijklmno",
                                   u"abcdefghijklmnop",
                                   u"abcdefghijklmnopq"};
  ExpectCommentCutAsStripCommentLength(pieces, 23, 10);
}

// Lines dense in quotes and apostrophes, shorter and longer than the
// sixteen units looked at at once: several literals, doubled quotes and
// apostrophes inside literals fall in one block, and literals run across
// blocks.
TEST(LogicalLineTest, CommentCutOfLinesDenseInQuotes) {
  const std::vector<Str> pieces = {u"\"",     u"'",  u"\"\"", u"\"'\"",
                                   u"'\"'",   u"a",  u"ab ",  u"\"\"\"",
                                   u"abcdef", u"表", u"''",   u" "};
  ExpectCommentCutAsStripCommentLength(pieces, 29, 12);
}

}  // namespace
}  // namespace zk
