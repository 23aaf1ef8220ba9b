// Body checks: user words (kind 10), string functions without "$" (kind 5),
// default properties written out (kind 6), the error-handler detection, the
// end-of-procedure checks (kinds 7, 11) and the order of all of them.
#include "analysis/body_checks.h"

#include <random>

#include "analysis/text_scan.h"
#include "check_test_support.h"
#include "text/compare.h"

namespace zk {
namespace {

using BodyChecksTest = CheckTest;

// The words of the kind-5 rows, in order.
std::vector<std::string> StringFunctionWords(const Rows& rows) {
  std::vector<std::string> words;
  // This message text alone marks a row as kind 5. Rows of other checks lack it and are skipped.
  const std::string lead = "String型関数 ";
  for (const std::string& row : rows) {
    size_t at = row.find(lead);
    if (at == std::string::npos) continue;
    at += lead.size();
    // The word ends where "$ の" begins. If that tail were absent, find would give npos and substr
    // would run to the end of the row, so the comparison would fail.
    words.push_back(row.substr(at, row.find("$ の", at) - at));
  }
  return words;
}

// Words come grouped by name and not by position: Trim(a) & Left(b, 1) & Trim(c) gives Left, Trim,
// Trim. Compare mode 1 ignores case, so left(t, 1) is reported as Left; mode 0 finds nothing in
// the same line.
TEST_F(BodyChecksTest, StringFunctionsWithoutDollar) {
  OnlySwitches({kStringFunction});
  using W = std::vector<std::string>;
  const struct {
    const char* line;
    W words;
    int compare_mode;
  } cases[] = {
      {"s = Left(t, 3)", {"Left"}, 1},
      {"s = Left$(t, 3)", {}, 1},
      {"s = LTrim(t)", {"LTrim"}, 1},   // "Trim" follows "L"
      {"x = MidB(s, 2)", {"MidB"}, 1},  // "Mid" is followed by "B"
      {"On Error GoTo Fail", {}, 1},
      {"msg = Error(5)", {"Error"}, 1},
      {"On Error Resume Next: e = Error", {}, 1},  // "On Error" ends the search
      {"e = Error & x: On Error GoTo 0", {"Error"}, 1},
      {"d = Dir", {"Dir"}, 1},
      {"d = Dir$", {}, 1},
      {"p = Dir1.Path & CurDir", {"CurDir"}, 1},
      {"Call Command", {"Command"}, 1},
      {"s = \"Left(\" & x", {}, 1},
      {"x = Str(1) & String(2, \"a\")", {"String", "Str"}, 1},
      {"Input #1, a", {}, 1},
      {"x = Trim(a) & Left(b, 1) & Trim(c)", {"Left", "Trim", "Trim"}, 1},
      {"x = obj.Format(y) + MyLeft(z)", {"Format"}, 1},
      {"s = left(t, 1)", {"Left"}, 1},  // the name as the table spells it
      {"s = left(t, 1)", {}, 0},
      {"表示 = UCase(名前) & Chr(13)", {"UCase", "Chr"}, 1},
  };
  for (const auto& c : cases) {
    state_.settings.compare_mode = c.compare_mode;
    EXPECT_EQ(c.words, StringFunctionWords(
                           ScanBody({"Private Sub P()",
                                     std::string("    ") + c.line, "End Sub"})))
        << c.line;
  }
}

TEST_F(BodyChecksTest, StringFunctionRowShowsTheLine) {
  OnlySwitches({kStringFunction});
  // The row shows the line without its indent and comment. The line number is 3 although the line
  // stands second in the list, because the first line given to ScanBody is numbered 2.
  EXPECT_EQ(
      (Rows{Row(5, 3, "P", "s = Left(t, 3)", "Left")}),
      ScanBody({"Private Sub P()", "    s = Left(t, 3) ' first", "End Sub"}));
}

// No built-in name has a proper prefix that is also its suffix, so its
// occurrences never overlap: the check relies on this.
TEST_F(BodyChecksTest, BuiltInStringFunctionNamesNeverOverlapThemselves) {
  for (const StringFunction& fn : state_.tables.string_functions) {
    const Str& name = fn.name;
    // Folding makes the test cover both compare modes: a name like "Tart" would have equal ends
    // only when case is ignored.
    Str folded = FoldCase(name);
    for (size_t k = 1; k < folded.size(); ++k) {
      EXPECT_NE(folded.substr(0, k), folded.substr(folded.size() - k))
          << ToUtf8(name);
    }
  }
}

// TextBox and ListBox have a table entry and Label has none, so Text1.Text = Text1.Text &
// Label1.Text gives two findings, not three. The two List1 blocks differ in Index, which makes
// them a control array.
class DefaultPropertyTest : public CheckTest {
 protected:
  DefaultPropertyTest() {
    state_.tables.control_defaults = {{u"TextBox", u"Text"},
                                      {u"ListBox", u"Text"}};
  }
  Lines Designer() {
    return {"   Begin VB.TextBox Text1",
            "   End",
            "   Begin VB.ListBox List1",
            "      Index = 0",
            "   End",
            "   Begin VB.ListBox List1",
            "      Index = 1",
            "   End",
            "   Begin VB.Label Label1",
            "   End"};
  }
};

// The property must directly follow the control's name or its closed index, and a further "."
// cancels the finding: Text1.Text.Length gives 0. String literals are skipped when the index's end
// is sought, so the ")" in Idx(i, ")") does not close it. The text .WriteProperty( exempts the
// whole line; the form without a parenthesis does not.
TEST_F(DefaultPropertyTest, DefaultPropertyWrittenOut) {
  OnlySwitches({kImplicitDefaultProperty});
  const struct {
    const char* line;
    int findings;
    int compare_mode;
  } cases[] = {
      {"Text1.Text = \"\"", 1, 1},
      {"Text1 = \"\"", 0, 1},
      {"x = Text1.Text.Length", 0, 1},
      {"x = Text1.TextLength", 1, 1},  // only the start is compared
      {"x = List1(i).Text", 1, 1},
      {"x = List1(Idx(i, \")\")).Text", 1, 1},
      {"x = List1(i.Text", 0, 1},
      {"PropBag.WriteProperty \"Text\", Text1.Text", 1, 1},
      {"Call PropBag.WriteProperty(\"Text\", Text1.Text)", 0, 1},
      {"x = text1.Text", 1, 1},
      {"x = text1.Text", 0, 0},
      {"x = Text1.text", 0, 1},  // the property itself is compared exactly
      {"x = MyText1.Text", 1, 1},
      {"Text1.Text = Text1.Text & Label1.Text", 2, 1},
  };
  for (const auto& c : cases) {
    state_.settings.compare_mode = c.compare_mode;
    Rows expected(c.findings, Row(6, 3, "P", c.line, "Text", "Form1.frm"));
    EXPECT_EQ(expected, Scan(FormFile(Designer(), {"Private Sub P()",
                                                   std::string("    ") + c.line,
                                                   "End Sub"}),
                             kForm, u"Form1.frm"))
        << c.line;
  }
}

// The default-property check applied the plain way: FindCloseParen for every
// control-array index.
int ReferenceDefaultPropertyCount(const Str& line) {
  if (line.find(u".WriteProperty(") != Str::npos) return 0;
  int count = 0;
  size_t p = 0;
  while (p < line.size()) {
    size_t f = FindInMode(line, u"List1", p, 1);
    if (f == Str::npos) break;
    // a is the position after the five-character name and c the place where the "." must stand. In
    // List1(a).Text, a is 5, the ")" is at 7 and c becomes 8; "Text" fills 9 to 12 and the line
    // ends, so it counts.
    size_t a = f + 5, c = a;
    if (a < line.size() && line[a] == u'(') c = FindCloseParen(line, a + 1) + 1;
    if (c < line.size() && line[c] == u'.' &&
        line.compare(c + 1, 4, u"Text") == 0 &&
        (c + 5 >= line.size() || line[c + 5] != u'.')) {
      ++count;
    }
    // The search goes on after the name and not after the index, so a control inside an index
    // counts too: List1(List1.Text).Text gives 2.
    p = a;
  }
  return count;
}

TEST_F(DefaultPropertyTest, ControlArrayIndexesMatchTheirParenthesis) {
  const char16_t* tokens[] = {u"List1", u"(",     u")", u"\"",
                              u"\"\"",  u".Text", u".", u"a"};
  // The fixed seed gives the same 3000 lines on each run, so a mismatch between the check and the
  // plain count can be repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    Str line;
    int length = 1 + static_cast<int>(random() % 24);
    for (int t = 0; t < length; ++t) line += tokens[random() % 8];
    FileScan& s = Direct(kForm);
    s.controls = {{u"List1", 1, true}};
    CheckDefaultProperties(s, line);
    EXPECT_EQ(ReferenceDefaultPropertyCount(line), s.finding_count)
        << ToUtf8(line);
  }
}

TEST_F(BodyChecksTest, UserWordsPlainAndWildcard) {
  OnlySwitches({kUserWordMatch});
  // The first number selects how the word is matched; 0 is plain text. In the patterns "#" stands
  // for one digit and [!0-9] for a character that is no digit, so "x = abc" matches and "x = 1"
  // does not. The unclosed "[abc" gives no row and must not stop the entry after it.
  state_.tables.user_words = {{0, u"DoEvents", u"DoEvents禁止"},
                              {1, u"*Sleep #*", u"Sleep注意"},
                              {1, u"[abc", u"壊れたﾊﾟﾀｰﾝ"},
                              {2, u"x = [!0-9]*", u"数字以外"}};
  EXPECT_EQ((Rows{Row(10, 3, "P", "DoEvents", "DoEvents禁止"),
                  Row(10, 4, "P", "s = \"DoEvents\"", "DoEvents禁止"),
                  Row(10, 6, "P", "Sleep 5", "Sleep注意"),
                  Row(10, 7, "P", "x = abc", "数字以外"),
                  Row(10, 9, "P", "DoEvents: Sleep 1", "DoEvents禁止"),
                  Row(10, 9, "P", "DoEvents: Sleep 1", "Sleep注意")}),
            ScanBody({"Private Sub P()", "    DoEvents", "    s = \"DoEvents\"",
                      "    x = 1 ' DoEvents", "    Sleep 5", "    x = abc",
                      "    x = 1", "    DoEvents: Sleep 1", "End Sub"}));
}

// On Error Resume Next, On Error GoTo 0 and Try each serve as a handler here, while the assignment
// OnError = 1 does not. A line with the comment ZENKA, in capitals or not, is left out:
// Form_Unload counts as having no handler and Helper2 as empty. A Dim line is enough to make
// Form_Paint non-empty.
TEST_F(BodyChecksTest, ErrorHandlerAndEmptyProcedures) {
  OnlySwitches({kEmptyProcedure, kMissingOnError});
  Lines code = {"Private Sub Form_Load()",
                "    On Error Resume Next",
                "End Sub",
                "Private Sub Form_Click()",
                "    On Error GoTo 0",
                "End Sub",
                "Private Sub Form_Resize()",
                "    x = 1",
                "    Try",
                "End Sub",
                "Private Sub Form_Paint()",
                "    Dim e As Long",
                "End Sub",
                "Private Sub Form_Unload(Cancel As Integer)",
                "    On Error GoTo Fail 'ZENKA",
                "    OnError = 1",
                "End Sub",
                "Private Sub Helper()",
                "    ' only a comment",
                "",
                "End Sub",
                "Private Sub Helper2()",
                "    x = 1 'zenka",
                "End Sub"};
  // These rows carry the line of the procedure's header. Form_Paint's header is 11th in the list
  // and numbering starts at 2, so its row says 12. The helpers have no handler either, yet get no
  // kind-11 row.
  EXPECT_EQ((Rows{Row(11, 12, "Form_Paint", "", "", "Form1.frm"),
                  Row(11, 15, "Form_Unload", "", "", "Form1.frm"),
                  Row(7, 19, "Helper", "", "", "Form1.frm"),
                  Row(7, 23, "Helper2", "", "", "Form1.frm")}),
            Scan(FormFile({}, code), kForm, u"Form1.frm"));
}

TEST_F(DefaultPropertyTest, FindingsComeInTheirOrder) {
  OnlySwitches({kUserWordMatch, kStringFunction, kImplicitDefaultProperty,
                kEmptyProcedure, kMissingOnError, kUnusedLocal});
  state_.tables.user_words = {{0, u"Text1", u"注意"}};
  const char* line = "Text1.Text = Left(s, 1) & Mid(s, 2)";
  // The rows of a body line come first, in the order 10, 5, 6; the end of the procedure then adds
  // 7, 11 and 3. Mid comes before Left although it stands later in the line.
  EXPECT_EQ((Rows{Row(10, 3, "Form_Load", line, "注意", "Form1.frm"),
                  Row(5, 3, "Form_Load", line, "Mid", "Form1.frm"),
                  Row(5, 3, "Form_Load", line, "Left", "Form1.frm"),
                  Row(6, 3, "Form_Load", line, "Text", "Form1.frm"),
                  Row(7, 6, "Form_Click", "", "", "Form1.frm"),
                  Row(11, 6, "Form_Click", "", "", "Form1.frm"),
                  Row(3, 6, "Form_Click", "", "a", "Form1.frm")}),
            Scan(FormFile(Designer(),
                          {"Private Sub Form_Load()",
                           std::string("    ") + line, "    On Error GoTo 0",
                           "End Sub", "Private Sub Form_Click(a)", "End Sub"}),
                 kForm, u"Form1.frm"));
}

// A check whose cost grows with the square of the line length shows here by running far too long.
// For the 100000 unclosed "List1(", a rescan to the line's end for each index would read about 3 *
// 10^10 characters.
TEST_F(DefaultPropertyTest, HugeLinesFinish) {
  state_.tables.user_words = {{0, u"((", u"a"}, {1, u"*a*b*c*", u"b"}};
  std::string parens(100000, '(');
  std::string quotes(1 << 20, '"');
  std::string arrays, mixed, names;
  for (int i = 0; i < 100000; ++i) arrays += "List1(";
  for (int i = 0; i < 50000; ++i) mixed += "\"List1(";
  for (int i = 0; i < 100000; ++i) names += "MyLeft(xError(";
  Rows rows = Scan(
      FormFile(Designer(),
               {"Private Sub Form_Load(a)", "    Dim a$", "    x = " + parens,
                "    s = " + quotes, "    x = " + arrays, "    x = " + mixed,
                "    x = " + names, "    a = a" + std::string(1 << 20, 'a'),
                "End Sub", "Private Sub Huge(" + parens, "    Dim " + parens,
                "End Sub", "Private Sub Huge2(" + quotes + ")", "End Sub"}),
      kForm, u"Form1.frm");
  // Reaching the end is not enough: no row may report an abnormal end, and the host must have
  // shown no message.
  for (const std::string& row : rows)
    EXPECT_EQ(std::string::npos, row.find("異常終了"));
  EXPECT_TRUE(host_.messages.empty());
}

}  // namespace
}  // namespace zk
