// Function-list mode: one row per procedure with scope and kind codes, the
// steps over every physical line, and the "機能" description.
#include "analysis/function_list.h"

#include "check_test_support.h"

namespace zk {
namespace {

class FunctionListTest : public CheckTest {
 protected:
  FunctionListTest() {
    // With the check switches off, function-list mode is the one thing this fixture turns on, and
    // a test only has to pass source lines to Scan and compare the rows.
    state_.settings.switches.fill(false);
    state_.settings.function_list_mode = true;
  }
};

TEST_F(FunctionListTest, RowOfAFunctionWithItsDescription) {
  Lines lines = {"Attribute VB_Name = \"Module1\"",
                 "Option Explicit",
                 "Private Function GetName() As String",
                 "    ' 機能: returns the name  ",
                 "    Dim s As String",
                 "",
                 "    ' a comment",
                 "    s = \"x\"",
                 "    s = s & _",
                 "        \"y\"",
                 "    GetName = s",
                 "",
                 "    Exit Function",
                 "End Function"};
  // The 12 steps run from the Private Function line to End Function, both included. Blank lines,
  // comments and both halves of the continued statement count, and Exit Function does not end the
  // procedure. The description loses its outer spaces.
  EXPECT_EQ((Rows{"\"Module1.bas\",\"L\",\"F\",\"GetName\",12,"
                  "\"returns the name\""}),
            Scan(lines));
  EXPECT_EQ(1, count_);
}

TEST_F(FunctionListTest, ScopeAndKindCodes) {
  Lines lines = {"Attribute VB_Name = \"Module1\"",
                 "Public Sub A()",
                 "End Sub",
                 "Sub B()",
                 "End Sub",
                 "Friend Property Get C() As Long",
                 "End Property",
                 "Overloads Property Let C(ByVal v As Long)",
                 "End Property",
                 "Protected Property Set D(ByVal v As Object)",
                 "End Property",
                 "Dim Function E$()",
                 "End Function",
                 "Public Static Sub F()",
                 "End Sub"};
  // Public and a missing keyword both give G, Private and Dim give L, and Overloads gives 0.
  // Static after Public changes nothing. The name keeps its type sign, as in E$, and the file
  // loses its folder.
  EXPECT_EQ((Rows{"\"m.bas\",\"G\",\"S\",\"A\",2,\"\"",
                  "\"m.bas\",\"G\",\"S\",\"B\",2,\"\"",
                  "\"m.bas\",\"F\",\"PG\",\"C\",2,\"\"",
                  "\"m.bas\",\"0\",\"PL\",\"C\",2,\"\"",
                  "\"m.bas\",\"P\",\"PS\",\"D\",2,\"\"",
                  "\"m.bas\",\"L\",\"F\",\"E$\",2,\"\"",
                  "\"m.bas\",\"G\",\"S\",\"F\",2,\"\""}),
            Scan(lines, kModule, u"sub\\m.bas"));
}

TEST_F(FunctionListTest, WhichCommentGivesTheDescription) {
  // The search covers three physical lines after the head; blank lines use up the window and code
  // lines do not end it. The text starts after a half-width or full-width colon directly behind
  // the word, and later colons belong to the description.
  const struct {
    std::vector<std::string> after_head;
    const char* description;
  } cases[] = {
      {{"' 機能: one"}, "one"},
      {{"'機能:one", "' 機能: two"}, "two"},  // a later one replaces
      {{"' 機能: one", "' 機能 without colon"}, "one"},
      {{"x = 1", "", "' 機能: third line"}, "third line"},
      {{"x = 1", "", "y = 2", "' 機能: fourth line"}, ""},
      {{"' 機能：全角"}, "全角"},
      {{"' 機能：a:b"}, "a:b"},
      {{"' 機能:a：b"}, "a：b"},
      {{"' 概要: 機能: x"}, "x"},
      {{"' : 機能 x"}, ""},  // the colon must follow the word
      {{"'機能"}, ""},
      {{"Rem 機能: by Rem"}, "by Rem"},
      {{"' say \"hi\" 機能: say \"hi\""}, "say \"hi\""},
      {{"x = 1 ' 機能: trailing"}, ""},  // not a comment line
  };
  for (const auto& c : cases) {
    Lines lines = {"Attribute VB_Name = \"Module1\"", "Public Sub P()"};
    lines.insert(lines.end(), c.after_head.begin(), c.after_head.end());
    lines.push_back("End Sub");
    Rows rows = Scan(lines);
    ASSERT_EQ(1u, rows.size());
    // The head and End Sub add two to the lines between them.
    std::string steps = std::to_string(c.after_head.size() + 2);
    // Quotes inside a description are expected as they stand, not doubled, so plain joining gives
    // the right row.
    EXPECT_EQ("\"Module1.bas\",\"G\",\"S\",\"P\"," + steps + ",\"" +
                  c.description + "\"",
              rows[0])
        << c.after_head.back();
  }
}

TEST_F(FunctionListTest, MarkedLinesAndContinuedHeads) {
  Lines lines = {"Attribute VB_Name = \"Module1\"",
                 "Private Sub A() 'zenka",
                 "    ' 機能: marked head",
                 "End Sub",
                 "Private Sub B()",
                 "End Sub ' ZENKA",
                 "Private Sub C(a As Long, _",
                 "              b As Long)",
                 "    ' 機能: after a continued head",
                 "End Sub"};
  // A is marked on its head and keeps its row, while B is marked on its End Sub line and gets
  // none. C covers four physical lines but has 3 steps: a head continued over two lines counts
  // once, unlike a continued statement in a body.
  EXPECT_EQ((Rows{"\"Module1.bas\",\"L\",\"S\",\"A\",3,\"marked head\"",
                  "\"Module1.bas\",\"L\",\"S\",\"C\",3,"
                  "\"after a continued head\""}),
            Scan(lines));
  // The procedure without a row is left out of the count as well.
  EXPECT_EQ(2, count_);
}

TEST_F(FunctionListTest, StepsCountEveryPhysicalLine) {
  // In function-list mode no header end is kept, so attribute lines inside
  // a property count as lines of it.
  Lines lines = {
      "Attribute VB_Name = \"Class1\"", "Public Property Get Value() As Long",
      "Attribute Value.VB_UserMemId = 0", "    Value = 1", "End Property"};
  // The four steps are the head, the attribute line, the assignment and End Property.
  EXPECT_EQ((Rows{"\"Class1.cls\",\"G\",\"PG\",\"Value\",4,\"\""}),
            Scan(lines, kClass, u"Class1.cls"));
}

}  // namespace
}  // namespace zk
