// The module scanner: line numbering (header, attributes, tag jump,
// continuations), the Option Explicit finding, markers, cancel, and the
// failure record of a file.
#include "analysis/module_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analysis/file_scan.h"
#include "model/tables.h"
#include "run/finding.h"
#include "run/project_reader.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

using Lines = std::vector<std::string>;

class ModuleScannerTest : public ::testing::Test {
 protected:
  ModuleScannerTest() : host_(state_), ctx_{platform_, host_, state_} {
    FillBuiltInTables(&state_.tables);
    state_.settings.switches.fill(true);
    state_.settings.compare_mode = 1;
    state_.session.project_folder = u"C:\\p\\";
    platform_.AddFolder(u"C:\\p");
    platform_.SetCurrentFolder(u"C:\\p");
  }

  // Scans `lines` as member `name` of the given kind; returns the count and
  // leaves the result lines in result_.
  int Scan(const Lines& lines, int kind = kModule,
           const Str& name = u"Module1.bas") {
    platform_.AddFile(name, lines);
    return ScanExisting(kind, name);
  }

  int ScanExisting(int kind, const Str& name) {
    state_.session.current_source_file = name;
    int count;
    {
      ResultFile out(
          platform_.OpenTextWrite(u"C:\\p\\App.ERR", WriteMode::kReplace),
          u"C:\\p\\App.ERR");
      ResultFileSink sink(ctx_, out);
      count = CheckSourceFile(ctx_, kind, sink);
    }
    result_ = platform_.Utf8Lines(u"C:\\p\\App.ERR");
    return count;
  }

  // The second lines of the list form ("             file(n) ...").
  std::vector<std::string> Locations() const {
    std::vector<std::string> out;
    for (const auto& l : result_)
      if (l.rfind("             ", 0) == 0 && l[13] != ' ')
        out.push_back(l.substr(13));
    return out;
  }

  void OnlySwitch(int k) {
    state_.settings.switches.fill(false);
    state_.settings.switches[k] = true;
  }

  AppState state_;
  MemoryPlatform platform_;
  FakeHost host_;
  Context ctx_;
  Lines result_;
};

TEST_F(ModuleScannerTest, MissingOptionExplicitIsOneFindingAtLineZero) {
  OnlySwitch(kOptionExplicit);
  EXPECT_EQ(1, Scan({"Attribute VB_Name = \"Module1\"", "Private x As Long"}));
  ASSERT_EQ(2u, result_.size());
  EXPECT_EQ("Option宣言  :Option Explicitが宣言されていないﾌｧｲﾙです.",
            result_[0]);
  EXPECT_EQ("             Module1.bas(0)", result_[1]);
  EXPECT_TRUE(host_.state().window.marks_visible[1]);
}

// Each kind found lights its mark, however many findings of it a file has
// and in whatever order they come, in every file of the run.
TEST_F(ModuleScannerTest, EveryKindFoundLightsItsMarkInEveryFile) {
  state_.settings.switches.fill(false);
  const std::vector<int> kinds = {kImplicitPublic, kImplicitVariant,
                                  kUnusedLocal};
  for (int k : kinds) state_.settings.switches[k] = true;
  const Lines module = {"Attribute VB_Name = \"Module1\"",
                        "Option Explicit",
                        "Function F(a As Long) As Long",
                        "Dim u As Long",
                        "Dim q",
                        "End Function",
                        "Function G(b As Long, c) As Long",
                        "Dim v",
                        "Dim w As Long",
                        "End Function"};
  for (const Str& name : {Str(u"Module1.bas"), Str(u"Module2.bas")}) {
    host_.ShowErrorMark(-1, false);  // as at the start of a run
    EXPECT_LT(2 * static_cast<int>(kinds.size()), Scan(module, kModule, name))
        << ToUtf8(name);
    for (int k = 0; k <= 12; ++k) {
      const bool found =
          std::find(kinds.begin(), kinds.end(), k) != kinds.end();
      EXPECT_EQ(found, host_.state().window.marks_visible[k + 1])
          << ToUtf8(name) << " kind " << k;
    }
  }
}

TEST_F(ModuleScannerTest, OptionExplicitSeenOrFunctionListGivesNoFinding) {
  OnlySwitch(kOptionExplicit);
  EXPECT_EQ(0, Scan({"Attribute VB_Name = \"Module1\"", "Option Explicit"}));
  state_.settings.function_list_mode = true;
  EXPECT_EQ(0, Scan({"Attribute VB_Name = \"Module1\"", "Dim x"}, kModule,
                    u"m2.bas"));
  EXPECT_TRUE(result_.empty());
}

// Line numbers are checked through the implicit-Public finding of a head.
TEST_F(ModuleScannerTest, HeaderLinesAreNotCountedUnlessTagJump) {
  OnlySwitch(kImplicitPublic);
  Lines module = {"Attribute VB_Name = \"Module1\"", "Option Explicit",
                  "Sub Foo()", "End Sub"};
  EXPECT_EQ(1, Scan(module));
  EXPECT_EQ(std::vector<std::string>{"Module1.bas(2)"}, Locations());
  state_.settings.tag_jump_mode = true;
  EXPECT_EQ(1, Scan(module, kModule, u"m2.bas"));
  EXPECT_EQ(std::vector<std::string>{"m2.bas(3)"}, Locations());
}

TEST_F(ModuleScannerTest, ClassHeaderBlockEndsAtLastAttributeLine) {
  OnlySwitch(kImplicitPublic);
  Lines cls = {"VERSION 1.0 CLASS",
               "BEGIN",
               "  MultiUse = -1  'True",
               "  Persistable = 0  'NotPersistable",
               "  DataBindingBehavior = 0  'vbNone",
               "  DataSourceBehavior  = 0  'vbNone",
               "  MTSTransactionMode  = 0  'NotAnMTSObject",
               "END",
               "Attribute VB_Name = \"Class1\"",
               "Attribute VB_GlobalNameSpace = False",
               "Attribute VB_Creatable = True",
               "Attribute VB_PredeclaredId = False",
               "Attribute VB_Exposed = False",
               "Sub Foo()",
               "End Sub"};
  EXPECT_EQ(1, Scan(cls, kClass, u"Class1.cls"));
  EXPECT_EQ(std::vector<std::string>{"Class1.cls(1)"}, Locations());
}

TEST_F(ModuleScannerTest, AttributeInsideCodeIsSkippedWithoutTagJump) {
  OnlySwitch(kImplicitPublic);
  Lines cls = {"Attribute VB_Name = \"Class1\"",
               "Option Explicit",
               "Public Property Get Value() As Long",
               "Attribute Value.VB_UserMemId = 0",
               "    Value = 1",
               "End Property",
               "Sub Foo()",
               "End Sub"};
  Scan(cls, kClass, u"Class1.cls");
  EXPECT_EQ(std::vector<std::string>{"Class1.cls(5)"}, Locations());
  state_.settings.tag_jump_mode = true;
  Scan(cls, kClass, u"c2.cls");
  EXPECT_EQ(std::vector<std::string>{"c2.cls(7)"}, Locations());
}

TEST_F(ModuleScannerTest, ContinuedStatementCarriesItsLastPhysicalLine) {
  OnlySwitch(kImplicitPublic);
  Scan({"Option Explicit", "Sub Foo(a As Long, _", "        b As Long, _",
        "        c As Long)", "End Sub"});
  EXPECT_EQ(std::vector<std::string>{"Module1.bas(4)"}, Locations());
  EXPECT_EQ("            > Sub Foo(a As Long, b As Long, c As Long)",
            result_.back());
}

TEST_F(ModuleScannerTest, HeadShapes) {
  OnlySwitch(kImplicitPublic);
  // "Property" without Get/Let/Set is no head; it still draws the scope
  // finding, which is made before the head is looked for.
  EXPECT_EQ(
      2, Scan({"Option Explicit", "Property Foo", "Static Sub Bar()", "End Sub",
               "Public Property Baz", "Private Sub Ok()", "End Sub"}));
  EXPECT_EQ((std::vector<std::string>{"Module1.bas(2)", "Module1.bas(3)"}),
            Locations());
}

// The words before a head's name: a head is analysed (its Variant argument
// found), anything else is a module-level declaration or nothing.
TEST_F(ModuleScannerTest, HeadWordsInEveryPlace) {
  OnlySwitch(kImplicitVariant);
  const struct {
    const char* line;
    int count;  // 1 (or more): analysed as a head
  } cases[] = {
      {"Private Sub A(a)", 1},
      {"Dim Sub A(a)", 1},
      {"Public Function A(a) As Long", 1},
      {"Friend Property Get A(a) As Long", 1},
      {"Protected Property Set A(a)", 1},
      {"Overloads Property Let A(a)", 1},
      {"Private Static Sub A(a)", 1},
      {"Public Overloads Static Function A(a) As Long", 1},
      {"Static Sub A(a)", 1},
      {"Sub A(a)", 1},
      {"Function A(a) As Long", 1},
      {"Property Let A(a)", 1},
      {"Private Property A(a)", 0},
      // "Get" is all that is looked at; its untyped return value counts too.
      {"Private Property Gets A(a)", 2},
      {"Private Subs A(a)", 0},
      {"PrivateSub A(a)", 0},
      {"Private  Sub A(a)", 0},
      {"Friends Sub A(a)", 0},
      {"Option Sub A(a)", 0},
      {"Publics Sub A(a)", 0},
      {"Public", 0},
      {"Private Static", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.count, Scan({"Option Explicit", c.line, "End Sub"})) << c.line;
  }
}

// The head words as plainly as they read: the scope word is the line's
// first word with its space, then "Sub ", "Function ", "Property " with
// Get, Let or Set, and "Static " or "Overloads " (stepped over) are compared
// one after the other at the place reached. Returns the kind of procedure
// or kProcNone.
int PlainHeadKind(const std::string& line) {
  auto at = [&](size_t pos, const std::string& word) {
    return pos <= line.size() && line.compare(pos, word.size(), word) == 0;
  };
  const size_t space = line.find(' ');
  const std::string first =
      space == std::string::npos ? "" : line.substr(0, space + 1);
  size_t pos = 0;
  if (first == "Private " || first == "Dim " || first == "Public " ||
      first == "Overloads " || first == "Friend " || first == "Protected ") {
    pos = space + 1;
  } else if (!at(0, "Property ") && !at(0, "Function ") && !at(0, "Static ") &&
             !at(0, "Sub ")) {
    return kProcNone;
  }
  for (;;) {
    if (at(pos, "Sub ")) return kProcSub;
    if (at(pos, "Function ")) return kProcFunction;
    if (at(pos, "Property ")) {
      if (at(pos + 9, "Get")) return kProcPropertyGet;
      if (at(pos + 9, "Let")) return kProcPropertyLet;
      if (at(pos + 9, "Set")) return kProcPropertySet;
      return kProcNone;
    }
    if (at(pos, "Static ")) {
      pos += 7;
    } else if (at(pos, "Overloads ")) {
      pos += 10;
    } else {
      return kProcNone;
    }
  }
}

// Random lines of head words against the plain reading: a head's untyped
// argument (and a Function's or Property Get's untyped return value) is a
// Variant finding; any other line draws none.
TEST_F(ModuleScannerTest, HeadWordsAgainstThePlainReading) {
  OnlySwitch(kImplicitVariant);
  const std::vector<std::string> tokens = {
      "Private ", "Public ", "Dim ",    "Friend ",   "Protected ", "Overloads ",
      "Static ",  "Sub ",    "Sub",     "Function ", "Property ",  "Get",
      "Let ",     "Set",     "Private", " ",         "x ",         "Option "};
  std::mt19937 random(43);
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    for (int n = random() % 5; n > 0; --n) {
      line += tokens[random() % tokens.size()];
    }
    line += "A(a)";
    line.erase(0, line.find_first_not_of(' '));  // lines are read trimmed
    const int kind = PlainHeadKind(line);
    const int want = kind == kProcNone ? 0
                                       : 1 + (kind == kProcFunction ||
                                              kind == kProcPropertyGet);
    ASSERT_EQ(want, Scan({"Option Explicit", line, "End Sub"})) << line;
  }
}

TEST_F(ModuleScannerTest, MarkedLinesAreInvisible) {
  OnlySwitch(kImplicitPublic);
  EXPECT_EQ(0, Scan({"Option Explicit", "Sub Foo() 'zenka", "End Sub"}));
  EXPECT_EQ(1,
            Scan({"Option Explicit", "Sub Foo() ' ok 'ZENKA PLUS", "End Sub"},
                 kModule, u"m2.bas"));
  state_.plus_marker_enabled = true;
  EXPECT_EQ(0,
            Scan({"Option Explicit", "Sub Foo() ' ok 'ZENKA PLUS", "End Sub"},
                 kModule, u"m3.bas"));
}

// The marker is the line's last five characters, ASCII letters in any case.
TEST_F(ModuleScannerTest, MarkerEndingsInAnyCase) {
  OnlySwitch(kImplicitPublic);
  const struct {
    const char* head;
    int count;  // 0: the line is marked
  } cases[] = {
      {"Sub Foo() 'zEnKa", 0},  {"Sub Foo() 'xZENKA", 0},
      {"Sub Foo() 'ZENKA ", 0},  // the trailing space is trimmed first
      {"Sub Foo() 'ZENKAs", 1}, {"Sub Foo() 'ZENK", 1},
      {"Sub Foo() 'ZENK@", 1},  {"Sub Foo() 'ZENKＡ", 1},
      {"Sub Foo() 'ZENKB", 1},  {"Sub Foo() 'ZENA", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.count, Scan({"Option Explicit", c.head, "End Sub"})) << c.head;
  }
  // Random endings against the rule as it reads (the line is read trimmed).
  const std::string letters = "ZENKAzenka@`[{x ";
  std::mt19937 random(47);
  for (int round = 0; round < 2000; ++round) {
    std::string head = "Sub Foo() '";
    for (int n = random() % 7; n > 0; --n) {
      head += letters[random() % letters.size()];
    }
    std::string tail = head.substr(0, head.find_last_not_of(' ') + 1);
    tail = tail.substr(tail.size() - 5);
    for (char& ch : tail) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    const int want = tail == "ZENKA" ? 0 : 1;
    ASSERT_EQ(want, Scan({"Option Explicit", head, "End Sub"})) << head;
  }
}

TEST_F(ModuleScannerTest, ContinuationOnLastLineIsAFailureOfTheFile) {
  OnlySwitch(kOptionExplicit);
  EXPECT_EQ(1, Scan({"Option Explicit", "Private Sub Foo()", "  x = 1 + _",
                     "      2 _"}));
  ASSERT_EQ(2u, result_.size());
  EXPECT_EQ("Module1.bas(4): x = 1 + 2 _", result_[0]);
  EXPECT_EQ("→関数:Foo 上記のソース解析中に異常終了しました.", result_[1]);
  ASSERT_EQ(1u, host_.messages.size());
  EXPECT_EQ(
      u"ｿｰｽﾌｧｲﾙ解析中,致命的なｴﾗｰが発生しました."
      u"\n出力ﾌｧｲﾙ最終行に異常発生箇所を\n"
      u"出力します.直接の原因は次の理由です."
      u"\nファイルの終わりを超えて入力しようとしました。",
      host_.messages[0]);
}

TEST_F(ModuleScannerTest, HeadWithoutParenthesisIsAFailureOfTheFile) {
  OnlySwitch(kOptionExplicit);
  EXPECT_EQ(1, Scan({"Option Explicit", "Private Sub Foo", "End Sub"}));
  ASSERT_EQ(2u, result_.size());
  EXPECT_EQ("Module1.bas(2): Private Sub Foo", result_[0]);
  ASSERT_EQ(1u, host_.messages.size());
  EXPECT_NE(Str::npos, host_.messages[0].find(u"プロシージャの呼び出し"));
}

TEST_F(ModuleScannerTest, MissingFileShowsMessage107AndWritesNothing) {
  EXPECT_EQ(0, ScanExisting(kModule, u"nothere.bas"));
  EXPECT_TRUE(result_.empty());
  ASSERT_EQ(1u, host_.messages.size());
  EXPECT_EQ(u"ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = nothere.bas", host_.messages[0]);
}

TEST_F(ModuleScannerTest, SecondPassPassesSilentlyOverFailedMembers) {
  Scan({"Sub Foo", "End Sub"});
  ScanExisting(kModule, u"gone.bas");
  EXPECT_EQ(2u, host_.messages.size());
  state_.session.second_pass = true;
  state_.settings.switches.fill(false);
  EXPECT_EQ(0, ScanExisting(kModule, u"Module1.bas"));
  EXPECT_EQ(0, ScanExisting(kModule, u"gone.bas"));
  EXPECT_TRUE(result_.empty());
  EXPECT_EQ(2u, host_.messages.size());
}

TEST_F(ModuleScannerTest, CancelEndsTheScanAndKeepsWhatWasWritten) {
  OnlySwitch(kImplicitPublic);
  host_.cancel_at_yield = 4;  // the start yield, then one per logical line
  EXPECT_EQ(1, Scan({"Sub A()", "End Sub", "Sub B()", "End Sub", "Sub C()",
                     "End Sub"}));
  EXPECT_EQ(std::vector<std::string>{"Module1.bas(1)"}, Locations());
}

// A read that fails at a logical line's first physical line fails the file
// before the scan yields for that line; one that fails in its continuation
// comes after that yield, so that a cancel request made there wins.
TEST_F(ModuleScannerTest, ReadFailuresBeforeAndAfterTheLinesYield) {
  OnlySwitch(kOptionExplicit);
  const Lines lines = {"Option Explicit", "x = 1 _", "  + 2", "y = 3"};
  const struct {
    const char* name;
    int fail_after;       // physical lines read before reading fails
    int cancel_at_yield;  // 0: none
    int yields;
    int count;
    Lines result;
  } cases[] = {
      {"first line",
       1,
       0,
       2,
       1,
       {"Module1.bas(1): Option Explicit",
        "→関数: 上記のソース解析中に異常終了しました."}},
      {"first line, cancel at the next yield",
       1,
       3,
       2,
       1,
       {"Module1.bas(1): Option Explicit",
        "→関数: 上記のソース解析中に異常終了しました."}},
      {"continuation",
       2,
       0,
       3,
       1,
       {"Module1.bas(2): x = 1 _",
        "→関数: 上記のソース解析中に異常終了しました."}},
      {"continuation, cancel at its line's yield", 2, 3, 3, 0, {}},
  };
  for (const auto& c : cases) {
    host_.yields = 0;
    host_.cancel_at_yield = c.cancel_at_yield;
    state_.session.cancel_requested = false;
    state_.session.failed_members.clear();
    platform_.AddFile(u"Module1.bas", lines);
    platform_.fail_read_after_lines[u"Module1.bas"] = c.fail_after;
    EXPECT_EQ(c.count, ScanExisting(kModule, u"Module1.bas")) << c.name;
    EXPECT_EQ(c.yields, host_.yields) << c.name;
    EXPECT_EQ(c.result, result_) << c.name;
  }
}

TEST_F(ModuleScannerTest, OddBytesNeverStopTheScan) {
  OnlySwitch(kOptionExplicit);
  // NUL bytes without any line break, then a file of LF-only lines.
  platform_.AddRawFile(u"bin.bas", std::string(11646, '\0'));
  EXPECT_EQ(1, ScanExisting(kModule, u"bin.bas"));
  platform_.AddRawFile(u"lf.bas",
                       "Attribute VB_Name = \"lf\"\nOption Explicit\n");
  EXPECT_EQ(0, ScanExisting(kModule, u"lf.bas"));
  platform_.AddRawFile(u"bad.bas", "\x81\n\xFF\xFE\nOption Explicit\r\x82");
  EXPECT_EQ(0, ScanExisting(kModule, u"bad.bas"));
}

TEST_F(ModuleScannerTest, DeepNestingAndLongLinesFinish) {
  OnlySwitch(kOptionExplicit);
  std::string deep =
      "    x = " + std::string(100000, '(') + "1" + std::string(100000, ')');
  std::string quotes(1 << 20, '"');
  EXPECT_EQ(1,
            Scan({"Private Sub Foo()", deep, "    s = " + quotes, "End Sub"}));
}

}  // namespace
}  // namespace zk
