// Unused private procedures: the reference scan over the file's procedures
// (plain substrings, not in the procedure's own body, not in literals,
// comments or module-level lines), the "Sub Main" start-up, marked heads,
// and lines that open a procedure of the scan without being heads.
#include "analysis/unused_procedures.h"

#include <algorithm>
#include <random>

#include "analysis/name_matcher.h"
#include "analysis/text_scan.h"
#include "check_test_support.h"

namespace zk {
namespace {

TEST(NameMatcherTest, FindsEveryNameOnceAsPlainSubstring) {
  const std::vector<Str> names = {u"he",   u"she", u"his", u"hers",
                                  u"表示", u"e",   u"he"};
  NameMatcher matcher(names);
  const struct {
    const char16_t* text;
    std::vector<size_t> found;
  } cases[] = {
      {u"ushers", {0, 1, 3, 5, 6}}, {u"this", {2}},         {u"", {}},
      {u"x = 表示ﾎﾞﾀﾝ", {4}},       {u"hehehe", {0, 5, 6}}, {u"HE", {}},
  };
  for (const auto& c : cases) {
    std::vector<size_t> found;
    matcher.Scan(c.text, [&](size_t k) { found.push_back(k); });
    std::sort(found.begin(), found.end());
    EXPECT_EQ(c.found, found) << ToUtf8(c.text);
  }
}

TEST(NameMatcherTest, AgreesWithPlainSearchOnRandomTexts) {
  std::mt19937 random(7);
  const Str alphabet = u"abcａ_(";
  auto text = [&](size_t max) {
    Str t(1 + random() % max, u'a');
    for (char16_t& c : t) c = alphabet[random() % alphabet.size()];
    return t;
  };
  for (int round = 0; round < 50; ++round) {
    std::vector<Str> names;
    for (int i = 0; i < 12; ++i) names.push_back(text(4));
    NameMatcher matcher(names);
    for (int line = 0; line < 20; ++line) {
      Str t = text(30);
      std::vector<bool> found(names.size());
      matcher.Scan(t, [&](size_t k) {
        EXPECT_FALSE(found[k]) << "reported twice";
        found[k] = true;
      });
      for (size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(t.find(names[k]) != Str::npos, found[k])
            << ToUtf8(names[k]) << " in " << ToUtf8(t);
      }
    }
  }
}

// Scans t and expects every name reported once when t holds it and never
// when it does not, as a plain search finds it; returns how many of the
// names t holds.
size_t ExpectFindsAsPlainSearch(NameMatcher& matcher,
                                const std::vector<Str>& names, const Str& t) {
  std::vector<int> found(names.size());
  matcher.Scan(t, [&](size_t k) {
    ASSERT_LT(k, names.size());
    ++found[k];
  });
  size_t hits = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    const bool occurs = t.find(names[k]) != Str::npos;
    hits += occurs;
    EXPECT_EQ(occurs ? 1 : 0, found[k])
        << ToUtf8(names[k]) << " in " << ToUtf8(t);
  }
  return hits;
}

// One matcher built again and again for other names, as the reference scan
// does from file to file: each time it finds exactly what a plain search
// finds, whatever names the storage held before (fewer or more, none,
// names sharing prefixes, nodes with many edges, non-ASCII characters).
TEST(NameMatcherTest, BuiltAgainAgreesWithPlainSearch) {
  std::mt19937 random(11);
  const Str alphabet = u"abcdefｱｲ表_(";
  auto text = [&](size_t max, size_t letters) {
    Str t(1 + random() % max, u'a');
    for (char16_t& c : t) c = alphabet[random() % letters];
    return t;
  };
  NameMatcher matcher;
  size_t hits = 0;
  for (int round = 0; round < 200; ++round) {
    const size_t count = random() % 40;  // none at times
    const size_t letters = 2 + random() % (alphabet.size() - 1);
    std::vector<Str> names;
    for (size_t i = 0; i < count; ++i) names.push_back(text(6, letters));
    matcher.Build(std::vector<StrView>(names.begin(), names.end()));
    for (int line = 0; line < 10; ++line) {
      const Str t = text(40, letters);
      hits += ExpectFindsAsPlainSearch(matcher, names, t);
    }
  }
  EXPECT_GT(hits, 100u);  // the texts do hold names
  NameMatcher never_built;
  never_built.Scan(u"表abc", [](size_t) { ADD_FAILURE() << "no names"; });
}

// The two forms of the automaton, one matcher built again and again in
// turn: names of a few characters make the transition table; thousands of
// names over a thousand distinct characters are too many for it and get the
// edge lists. Both find exactly what a plain search finds, in texts made of
// the names, pieces of them and other characters, among them characters
// that start no name, inside and outside the range of those that do (the
// start of a name is looked for eight characters at a time).
TEST(NameMatcherTest, TableAndEdgeListsAgreeWithPlainSearch) {
  std::mt19937 random(5);
  Str wide;
  for (char16_t c = 0x4E00; c < 0x4E00 + 1200; ++c) wide.push_back(c);
  const Str inner = u"AZaz09_表ｱ";
  const Str filler = u"aAzZ09_ (.\"MQ表ｱ";
  NameMatcher matcher;
  size_t hits = 0;
  for (int round = 0; round < 8; ++round) {
    const bool many = round % 2 == 0;
    // A few first characters, or many over a wide range.
    const Str starts = round % 4 == 1 ? u"AZ0_" : u"AZaz_表";
    std::vector<Str> names;
    for (int k = many ? 3000 : 30; k > 0; --k) {
      Str name(many ? 1 + random() % 4 : 3 + random() % 6, u'a');
      for (char16_t& c : name) {
        c = many ? wide[random() % wide.size()]
                 : inner[random() % inner.size()];
      }
      name[0] = many && random() % 2 ? wide[random() % 40]
                                     : starts[random() % starts.size()];
      names.push_back(name);
    }
    matcher.Build(std::vector<StrView>(names.begin(), names.end()));
    EXPECT_EQ(!many, matcher.has_table()) << "round " << round;
    for (int line = 0; line < 20; ++line) {
      Str t;
      for (int piece = random() % 12; piece > 0; --piece) {
        const Str& name = names[random() % names.size()];
        switch (random() % 3) {
          case 0:
            t += name;
            break;
          case 1:
            t += name.substr(random() % name.size());
            break;
          default:
            for (int n = 1 + random() % 12; n > 0; --n) {
              t += filler[random() % filler.size()];
            }
        }
      }
      hits += ExpectFindsAsPlainSearch(matcher, names, t);
      // Ending in a character of no name, as the kept code does.
      ExpectFindsAsPlainSearch(matcher, names, t + u"(");
    }
  }
  EXPECT_GT(hits, 100u);  // the texts do hold names
}

// Names that share a long start (many procedures of one module named
// alike) take the transition table even when their characters times their
// character classes pass the table's size: their trie is small. Two short
// names keep the shift table out. It finds what a plain search finds.
TEST(NameMatcherTest, ManyNamesSharingTheirStartTakeTheTable) {
  std::mt19937 random(7);
  const Str alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
  const Str start = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";  // 30 characters
  std::vector<Str> names = {u"ab", u"Qx"};
  for (int k = 0; k < 1000; ++k) {
    Str name = start;
    for (int n = 0; n < 3; ++n) name += alphabet[random() % alphabet.size()];
    names.push_back(name);
  }
  // 33,004 characters and 51 classes: over a million entries by the bound.
  NameMatcher matcher;
  matcher.Build(std::vector<StrView>(names.begin(), names.end()));
  ASSERT_TRUE(matcher.has_table());
  for (int line = 0; line < 200; ++line) {
    Str t;
    for (int piece = random() % 8; piece > 0; --piece) {
      const Str& name = names[random() % names.size()];
      t += random() % 2 ? name : name.substr(random() % name.size());
      t += alphabet[random() % alphabet.size()];
    }
    ExpectFindsAsPlainSearch(matcher, names, t);
  }
}

// The shift table, made for a few names none of which is short: over a small
// alphabet (with characters whose pairs share a hash, such as "a" and
// U+1061) and texts made of the names, their windows without the rest,
// pieces, and names cut off by the end of the text, it finds exactly what a
// plain search finds. The same matcher is built in turn for names too short
// or too many for the table, and those too agree.
TEST(NameMatcherTest, ShiftTableAgreesWithPlainSearch) {
  std::mt19937 random(23);
  const Str alphabet = u"abAB\u1061表(";
  auto letters = [&](size_t n) {
    Str t(n, u'a');
    for (char16_t& c : t) c = alphabet[random() % alphabet.size()];
    return t;
  };
  NameMatcher matcher;
  size_t hits = 0, shifted = 0;
  for (int round = 0; round < 300; ++round) {
    const bool short_names = round % 5 == 4;
    const size_t count = 1 + random() % (round % 7 == 6 ? 300 : 60);
    const size_t shortest = short_names ? 1 + random() % 3 : 4 + random() % 36;
    std::vector<Str> names;
    for (size_t k = 0; k < count; ++k) {
      names.push_back(letters(shortest + (k == 0 ? 0 : random() % 6)));
    }
    if (random() % 3 == 0) names.push_back(names[random() % count]);
    matcher.Build(std::vector<StrView>(names.begin(), names.end()));
    const size_t window = std::min<size_t>(shortest, 32);
    const bool fits = !short_names && count * (window - 1) <= 1000;
    if (fits || short_names) {
      EXPECT_EQ(fits, matcher.has_shifts()) << "round " << round;
    }
    shifted += matcher.has_shifts();
    for (int line = 0; line < 20; ++line) {
      Str t;
      for (int piece = random() % 8; piece > 0; --piece) {
        const Str& name = names[random() % names.size()];
        switch (random() % 4) {
          case 0:
            t += name;
            break;
          case 1:  // its window, or a little more or less
            t += name.substr(0, window - 1 + random() % 3);
            break;
          case 2:
            t += name.substr(random() % name.size());
            break;
          default:
            t += letters(random() % 12);
        }
      }
      if (random() % 4 == 0) {  // a name cut off by the end of the text
        const Str& name = names[random() % names.size()];
        t += name.substr(0, name.size() - 1);
      }
      std::vector<int> found(names.size());
      matcher.Scan(t, [&](size_t k) { ++found[k]; });
      for (size_t k = 0; k < names.size(); ++k) {
        const bool occurs = t.find(names[k]) != Str::npos;
        hits += occurs;
        ASSERT_EQ(occurs ? 1 : 0, found[k])
            << "round " << round << ": " << ToUtf8(names[k]) << " in "
            << ToUtf8(t);
      }
    }
  }
  EXPECT_GT(hits, 1000u);    // the texts do hold names
  EXPECT_GT(shifted, 100u);  // and most rounds used the shift table
}

class UnusedProceduresTest : public CheckTest {
 protected:
  UnusedProceduresTest() { OnlySwitches({kUnusedProcedure}); }
  // A standard module: its header line, then the code, whose line n is
  // reported as line n.
  Rows ScanModule(const Lines& code) {
    Lines lines = {"Attribute VB_Name = \"Module1\""};
    lines.insert(lines.end(), code.begin(), code.end());
    return Scan(lines);
  }
};

// The row of an unused private procedure.
std::string Unused(int line, const std::string& name,
                   const std::string& file = "Module1.bas") {
  return "未使用関数,関数 " + name + " は未使用ﾌﾟﾛｼｰｼﾞｬの可能性があります.," +
         file + "," + std::to_string(line) + ",関数," + name + ",,,,";
}

TEST_F(UnusedProceduresTest, WhatCountsAsAReference) {
  const struct {
    const char* caller_line;  // in another procedure
    bool used;
  } cases[] = {
      {"DoWork", true},
      {"Call DoWork()", true},
      {"x = DoWorkLater(1)", true},  // no word test
      {"MsgBox \"DoWork\"", false},  // literals do not count
      {"x = 1 ' DoWork", false},     // nor comments
      {"x = dowork", false},         // case counts
      {"s = \"a\" & DoWork & \"b\"", true},
  };
  for (const auto& c : cases) {
    Rows expected;
    if (!c.used) expected.push_back(Unused(1, "DoWork"));
    EXPECT_EQ(
        expected,
        ScanModule({"Private Sub DoWork()", "End Sub", "Public Sub Caller()",
                    std::string("    ") + c.caller_line, "End Sub"}))
        << c.caller_line;
  }
}

TEST_F(UnusedProceduresTest, OwnBodyAndModuleLinesNeverCount) {
  EXPECT_EQ(
      (Rows{Unused(1, "DoWork"), Unused(4, "Count")}),
      ScanModule({"Private Sub DoWork()", "    If x Then DoWork", "End Sub",
                  "Private Property Get Count() As Long", "    Count = m_count",
                  "End Property", "Private Const C = \"DoWork\"",
                  "Private m_x As Long ' Count"}));
  // Foo is found inside FooBar: counted as used.
  EXPECT_EQ(Rows{},
            ScanModule({"Private Sub Foo()", "End Sub", "Private Sub FooBar()",
                        "End Sub", "Public Sub P()", "    FooBar", "End Sub"}));
}

TEST_F(UnusedProceduresTest, AccessorsOfOneNameShareTheirUses) {
  Lines code = {"Private Property Get Size() As Long",
                "End Property",
                "Private Property Let Size(ByVal v As Long)",
                "End Property",
                "Public Sub P()",
                "    Size = 3",
                "End Sub"};
  EXPECT_EQ(Rows{}, ScanModule(code));
  code[5] = "    x = 3";
  EXPECT_EQ((Rows{Unused(1, "Size"), Unused(3, "Size")}), ScanModule(code));
}

TEST_F(UnusedProceduresTest, SubMainAndMarkedHeadsAndEventNames) {
  Lines code = {"Private Sub Main()",          "End Sub",
                "Private Sub Helper() 'zenka", "End Sub",
                "Private Sub Form_Load()",     "End Sub"};
  state_.session.startup_is_sub_main = false;
  EXPECT_EQ((Rows{Unused(1, "Main")}), ScanModule(code));
  state_.session.startup_is_sub_main = true;
  EXPECT_EQ(Rows{}, ScanModule(code));
  code[0] = "Private Sub MAIN()";
  EXPECT_EQ(Rows{}, ScanModule(code));
}

TEST_F(UnusedProceduresTest, HeaderAndDesignerSectionAreNotRead) {
  // Read as code, the designer line would open a procedure "Go" in which
  // the head of Recalc counted as a use.
  Lines designer = {"   Begin VB.CommandButton cmdGo", "      Tag = Sub Go",
                    "   End"};
  Lines code = {"Private Sub Recalc()", "End Sub"};
  EXPECT_EQ((Rows{Unused(2, "Recalc", "Form1.frm")}),
            Scan(FormFile(designer, code), kForm, u"Form1.frm"));
  // A module without any attribute line is all header for this scan.
  EXPECT_EQ((Rows{Unused(1, "B")}),
            Scan({"Private Sub B()", "End Sub", "Public Sub P()", "    B",
                  "End Sub"}));
}

TEST_F(UnusedProceduresTest, DeclareLinesOpenAProcedureOfTheScan) {
  // With parentheses: the Declare line opens a procedure of the scan until
  // the next end line, so the head of A is searched and A counts as used.
  EXPECT_EQ((Rows{Unused(4, "B")}),
            ScanModule({"Private Declare Sub X Lib \"k\" ()", "Private Sub A()",
                        "End Sub", "Private Sub B()", "End Sub"}));
  // Without parentheses the same, and the file's analysis goes on.
  EXPECT_EQ((Rows{Unused(4, "B")}),
            ScanModule({"Private Declare Sub X Lib \"k\"", "Private Sub A()",
                        "End Sub", "Private Sub B()", "End Sub"}));
  // The name of such a procedure ends at the first space after its start:
  // the X in its "body" is its own name, which never counts.
  EXPECT_EQ((Rows{Unused(1, "X")}),
            ScanModule({"Private Sub X()", "End Sub",
                        "Declare Function X Lib \"k\" As Long", "    X",
                        "End Function"}));
}

// Which line opens a procedure of the scan, and under which name: after
// the first "Sub " at the start or after a space, else the first such
// "Function ", else the first such "Property " and its accessor word. The
// use of Foo in the body below the line counts unless the line opened a
// procedure named Foo (or none).
TEST_F(UnusedProceduresTest, WhereTheNameOfAnOpenedProcedureStarts) {
  const struct {
    const char* line;
    bool used;
  } cases[] = {
      {"Public Function Foo() As Long", false},
      {"Public Function Foo(ByVal Sub As Long) As Long", true},  // "As"
      {"Friend Property Let Foo(ByVal Function As Long)", true},
      {"Public Property Get Foo() As Long", false},
      {"Sub Foo()", false},
      {"Public  Sub Foo()", false},
      {"Public SubFoo()", false},  // opens none
      {"Public Function Bar(a As Long) As Long", true},
      {"Public Property Set FooBar(v As Object)", true},
  };
  for (const auto& c : cases) {
    Rows expected;
    if (!c.used) expected.push_back(Unused(1, "Foo"));
    EXPECT_EQ(expected, ScanModule({"Private Sub Foo()", "End Sub", c.line,
                                    "    Foo", "End Sub"}))
        << c.line;
  }
}

// The rule as written: in " " + text, the first " Sub ", else the first
// " Function ", else the first " Property " and its accessor word.
size_t NameStartAsWritten(const Str& text) {
  const Str spaced = u" " + text;
  const struct {
    const char16_t* word;
    size_t skip;
  } words[] = {{u" Sub ", 4}, {u" Function ", 9}, {u" Property ", 13}};
  for (const auto& w : words) {
    const size_t at = spaced.find(w.word);
    if (at != Str::npos) return at + w.skip;
  }
  return Str::npos;
}

// Random lines of the words, pieces of them and other text, short and
// long (the places after a space are looked for sixteen and eight at a
// time, sixteen as bytes: units whose low byte is a space, S, F or P are
// among the pieces).
TEST(OpenedProcedureNameStartTest, EqualsTheRuleAsWritten) {
  std::mt19937 random(3);
  const std::vector<Str> pieces = {
      u"Sub ", u"Function ", u"Property ",  u"Sub",        u"Fun",
      u"Get ", u" ",         u"  ",         u"x(",         u"SP",
      u"表",   u"Private ",  u"\u0120Sub ", u" \u0153ub ", u"\uFF20Sub "};
  size_t opened = 0;
  for (int round = 0; round < 2000; ++round) {
    Str line;
    for (int n = random() % 14; n > 0; --n) {
      line += pieces[random() % pieces.size()];
    }
    const size_t expected = NameStartAsWritten(line);
    opened += expected != Str::npos;
    ASSERT_EQ(expected, OpenedProcedureNameStart(line)) << ToUtf8(line);
  }
  EXPECT_GT(opened, 500u);
}

// Random lines of quotes, apostrophes, spaces and other text, short and
// long (quotes and apostrophes are looked for eight units at a time),
// appended after text already there.
TEST(AppendCleanedLineTest, EqualsTheRuleAsWritten) {
  std::mt19937 random(9);
  const std::vector<Str> pieces = {u"\"", u"'",  u"\"\"", u" ", u"  ",
                                   u"x",  u"表", u"Sub",  u"(", u"abcdefgh"};
  for (int round = 0; round < 3000; ++round) {
    Str line;
    for (int n = random() % 16; n > 0; --n) {
      line += pieces[random() % pieces.size()];
    }
    Str out = u"kept(";
    AppendCleanedLine(line, &out);
    ASSERT_EQ(u"kept(" + MaskStringLiterals(StripComment(line)), out)
        << ToUtf8(line);
  }
}

TEST_F(UnusedProceduresTest, OpenedWithoutNameOrArgumentsTheScanGoesOn) {
  // "Property" followed by neither Get, Let nor Set is no head for the
  // scanner; the reference scan opens a procedure with an empty name.
  EXPECT_EQ(
      (Rows{Unused(6, "C")}),
      ScanModule({"Public Property Foo", "    B", "End Property",
                  "Private Sub B()", "End Sub", "Private Sub C()", "End Sub"}));
}

// A procedure opened without a name is used by any line of a procedure
// with one, and not by a procedure without lines, before or after it, nor
// by its own lines.
TEST_F(UnusedProceduresTest, AnUnnamedProcedureAndProceduresWithoutLines) {
  // Its row has no name and no kind.
  const auto unnamed = [](int line) {
    return "未使用関数,関数  は未使用ﾌﾟﾛｼｰｼﾞｬの可能性があります.,Module1.bas," +
           std::to_string(line) + ",,,,,,";
  };
  const struct {
    Lines code;
    Rows expected;
  } cases[] = {
      {{"Private Sub ()", "End Sub", "Public Sub P()", "End Sub"},
       {unnamed(1)}},
      {{"Public Sub P()", "End Sub", "Private Sub ()", "End Sub"},
       {unnamed(3)}},
      {{"Private Sub ()", "    x = 1", "End Sub", "Public Sub P()", "End Sub"},
       {unnamed(1)}},
      {{"Private Sub ()", "End Sub", "Public Sub P()", "End Sub",
        "Public Sub Q()", "    x = 1", "End Sub"},
       {}},
      {{"Private Sub ()", "End Sub", "Public Sub P()", "    s = \"a\"",
        "End Sub"},
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, ScanModule(c.code)) << c.code.size();
  }
}

// The scan reads the joined lines with the space of " _" before a ")" kept:
// "Attribute _" + ")" is an attribute line for it (not for the scanner),
// which ends the header.
TEST_F(UnusedProceduresTest, ContinuationsToAClosingParenthesis) {
  EXPECT_EQ(Rows{}, Scan({"Attribute _", ")", "Private Sub B()", "End Sub",
                          "Public Sub P()", "    B", "End Sub"}));
  EXPECT_EQ((Rows{Unused(2, "B")}),
            Scan({"Attribute)", "Private Sub B()", "End Sub", "Public Sub P()",
                  "    B", "End Sub"}));
  // A use joined from three physical lines, and a head joined from two.
  EXPECT_EQ((Rows{Unused(1, "A")}),
            ScanModule({"Private Sub A()", "End Sub", "Private Sub B( _", "  )",
                        "End Sub", "Public Sub P()", "    Call B( _", "  1 _",
                        "  )", "End Sub"}));
}

// More code than the scan keeps of a file's first reading (16 M
// characters): one line of 17 M.
const std::string& CodeBeyondTheKeptBound() {
  static const std::string line = "    y = " + std::string(17 << 20, 'x');
  return line;
}

// A file with more code than the scan keeps of its first reading is read
// once more: the same rows either way. A long literal is kept masked; code
// past the bound is not kept, with a literal after it too (masked into the
// kept code as it is cleaned), before or after the use of B.
TEST_F(UnusedProceduresTest, AFileTooLargeToKeepIsReadAgain) {
  const Lines code = {
      "Private Sub Work()", "End Sub", "Private Sub B()", "End Sub",
      "Public Sub P()",     "    B",   "End Sub"};
  const Rows small = ScanModule(code);
  EXPECT_EQ((Rows{Unused(1, "Work")}), small);
  const struct {
    std::string line;
    size_t at;  // inserted before code[at]
    size_t readings;
  } cases[] = {
      {"    x = \"" + std::string(17 << 20, 'B') + "\"", 5, 1},
      {CodeBeyondTheKeptBound(), 6, 2},
      {CodeBeyondTheKeptBound() + " & \"B\" & \"\"", 5, 2},
  };
  for (const auto& c : cases) {
    Lines with = code;
    with.insert(with.begin() + c.at, c.line);
    platform_.opened_for_read.clear();
    EXPECT_EQ(small, ScanModule(with)) << c.at;
    EXPECT_EQ(c.readings, platform_.opened_for_read.size()) << c.at;
  }
}

// A file read once more that has gone by then, or whose second reading
// fails, fails as a whole: its failure record follows what the first
// reading found (no procedure is reported unused), and the message tells
// why.
TEST_F(UnusedProceduresTest, AFileThatCannotBeReadAgainFails) {
  const Lines code = {"Private Sub Work()", "End Sub", "Public Sub P()",
                      CodeBeyondTheKeptBound(), "End Sub"};
  const struct {
    const char* what;
    bool vanishes;  // else its second reading fails after a line
    const char16_t* cause;
  } cases[] = {
      {"gone", true, u"ファイルが見つかりません。"},
      {"failing", false, u"デバイス I/O エラーです。"},
  };
  for (const auto& c : cases) {
    int opened = 0;
    platform_.before_open_read = [&](const Str& path) {
      if (++opened != 2) return;
      if (c.vanishes) {
        platform_.fail_open_read.insert(path);
      } else {
        platform_.fail_read_after_lines[path] = 1;
      }
    };
    host_.messages.clear();
    const Rows rows = ScanModule(code);
    platform_.before_open_read = nullptr;
    platform_.fail_open_read.clear();
    platform_.fail_read_after_lines.clear();
    EXPECT_EQ(2, opened) << c.what;
    EXPECT_EQ((Rows{"Module1.bas(5): End Sub",
                    "→関数:P 上記のソース解析中に異常終了しました."}),
              rows)
        << c.what;
    ASSERT_EQ(1u, host_.messages.size()) << c.what;
    const Str& message = host_.messages[0];
    EXPECT_EQ(c.cause, message.substr(message.rfind(u'\n') + 1)) << c.what;
  }
}

// Many masked literals in a line (each "" a stand-in in the kept code),
// between the uses of First and Last: both are found.
TEST_F(UnusedProceduresTest, KeptCodeLongerThanTheFile) {
  Lines code = {"Private Sub First()", "End Sub",
                "Private Sub Last()",  "End Sub",
                "Public Sub P()",      "    First"};
  for (int i = 0; i < 400; ++i) {
    code.push_back("    x = \"\" & \"\" & \"\" & \"\" & \"\" & \"\"");
  }
  code.push_back("    Last");
  code.push_back("End Sub");
  EXPECT_EQ(Rows(), ScanModule(code));
  code[5] = "    y = 1";
  EXPECT_EQ((Rows{Unused(1, "First")}), ScanModule(code));
}

TEST_F(UnusedProceduresTest, ManyProceduresInOneFile) {
  // Each procedure calls the next; the last one is called by nobody.
  Lines code;
  const int n = 300;
  for (int i = 0; i < n; ++i) {
    code.push_back("Private Sub Step" + std::to_string(i) + "x()");
    if (i + 1 < n) code.push_back("    Step" + std::to_string(i + 1) + "x");
    code.push_back("End Sub");
  }
  EXPECT_EQ((Rows{Unused(1, "Step0x")}), ScanModule(code));
}

// The reference scan as written, over the lines of a module whose first
// line is its only attribute line: the names of the private procedures
// (heads "Private Sub <name>()") that it finds used nowhere but in their
// own bodies.
std::vector<std::string> UnusedAsWritten(const std::vector<Str>& lines,
                                         const std::vector<Str>& names) {
  std::vector<int> uses(names.size());
  bool inside = false;
  Str current;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty() || IsCommentLine(lines[i])) continue;
    Str t = MaskStringLiterals(StripComment(lines[i]));
    if (!inside) {
      size_t at = (u" " + t).find(u" Sub ");
      if (at == Str::npos) continue;
      inside = true;
      current = t.substr(at + 4, t.find(u'(', at + 4) - (at + 4));
    } else if (t == u"End Sub") {
      inside = false;
      current.clear();
    } else {
      for (size_t k = 0; k < names.size(); ++k) {
        if (t.find(names[k]) != Str::npos && names[k] != current) ++uses[k];
      }
    }
  }
  std::vector<std::string> unused;
  for (size_t k = 0; k < names.size(); ++k) {
    if (uses[k] == 0) unused.push_back(ToUtf8(names[k]));
  }
  return unused;
}

// Random bodies made of the names, parts of them, literals and comments.
// Past 256 K characters (after a long line of a public procedure, in half
// the rounds) the kept code holds a masked literal as a stand-in, searched
// as the placeholder only when a name can overlap that: the rounds take
// turns with no such name, one within the placeholder, and one running
// into it (FoZEN after Fo and a literal).
TEST_F(UnusedProceduresTest, ScanEqualsTheRuleAsWritten) {
  std::mt19937 random(11);
  const std::vector<Str> pieces = {u"x",  u" ",  u"\"", u"'", u"(",   u")",
                                   u"Fo", u"oB", u"表", u"=", u"\"\""};
  const Str overlapping[] = {u"", u"DUMMY", u"FoZEN", u"MY"};
  for (int round = 0; round < 80; ++round) {
    std::vector<Str> names;
    for (int k = 0; k < 12; ++k) {
      Str name = k % 3 ? u"Fo" : u"表";
      for (int j = random() % 3; j >= 0; --j) {
        name += pieces[6 + random() % 3];
      }
      names.push_back(name + Decimal(k % 5));
    }
    const Str& extra = overlapping[round % 4];
    if (!extra.empty()) names.push_back(extra);
    std::vector<Str> lines = {u"Attribute VB_Name = \"Module1\""};
    if (round % 8 >= 4) {
      lines.push_back(u"Public Sub Filler()");
      lines.push_back(u"y = " + Str(300000, u'x'));
      lines.push_back(u"End Sub");
    }
    for (const Str& name : names) {
      lines.push_back(u"Private Sub " + name + u"()");
      for (int b = random() % 4; b > 0; --b) {
        Str body = u"y";
        for (int j = random() % 8; j >= 0; --j) {
          body += random() % 3 ? pieces[random() % pieces.size()]
                               : names[random() % names.size()];
        }
        lines.push_back(body);
      }
      // A literal after Fo, where FoZEN runs into the placeholder.
      if (random() % 4 == 0) lines.push_back(u"yFo\"a\" & x");
      lines.push_back(u"End Sub");
    }
    Lines utf8;
    for (const Str& line : lines) utf8.push_back(ToUtf8(line));
    // One row per head of an unused name (heads of one name share their
    // uses), in the order of the heads.
    std::vector<std::string> unused = UnusedAsWritten(lines, names);
    std::sort(unused.begin(), unused.end());
    unused.erase(std::unique(unused.begin(), unused.end()), unused.end());
    Rows expected;
    for (size_t head = 0; head < utf8.size(); ++head) {
      for (const std::string& name : unused) {
        if (utf8[head] == "Private Sub " + name + "()") {
          expected.push_back(Unused(static_cast<int>(head), name));
        }
      }
    }
    ASSERT_EQ(expected, Scan(utf8)) << "round " << round;
  }
}

}  // namespace
}  // namespace zk
