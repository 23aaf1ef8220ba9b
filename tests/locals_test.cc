// Local variables: "Dim " / "Static " declarations (kind 2 per untyped
// element), use counting on body lines and the unused-local check (kind 3).
#include "analysis/locals.h"

#include "check_test_support.h"

namespace zk {
namespace {

using LocalsTest = CheckTest;

TEST_F(LocalsTest, WhatCountsAsAUse) {
  OnlySwitches({kUnusedLocal});
  const struct {
    const char* declaration;
    const char* body;
    std::vector<std::string> unused;
  } cases[] = {
      {"Dim i As Long", "For i = 1 To 10", {}},
      {"Dim total As Long", "x = subtotal + 1", {"total"}},
      {"Dim s$", "s$ = Left$(t, 1)", {}},
      {"Dim z As Long", "x = y+z", {"z"}},  // "+" does not open a use
      {"Dim z As Long", "x = y + z", {}},
      {"Dim z As Long", "x = -z", {}},
      {"Dim v(1 To 10) As Integer", "v(1) = 2", {}},
      {"Dim n As Long", "MsgBox \"a n b\"", {}},  // literals are not masked
      {"Dim n As Long", "x = obj.n", {"n"}},      // nor is a member a use
      {"Dim n As Long", "Print #n, x", {}},
      {"Dim n As Long", "x = n_1", {"n"}},
      {"Dim n As Long", "x = nn: y = n", {}},
      {"Dim n As Long", "Call F(x,n)", {}},
      {"Dim a, b", "a = 1", {"b"}},
      {"Static c As Long", "c = c + 1", {}},
      {"Dim 表 As Long, ｿｰﾄ As Long", "表 = ｿｰﾄ表", {"ｿｰﾄ"}},
  };
  for (const auto& c : cases) {
    Rows expected;
    for (const std::string& name : c.unused)
      expected.push_back(Row(3, 3, "P", "", name));
    EXPECT_EQ(expected,
              ScanBody({"Private Sub P()", std::string("    ") + c.declaration,
                        std::string("    ") + c.body, "End Sub"}))
        << c.declaration << " / " << c.body;
  }
}

// A comment goes on past a continuation mark: the line joined holds no use
// in its comment, though its last physical line holds no apostrophe (a
// joined line may hold a quote or an apostrophe whatever its last line
// holds).
TEST_F(LocalsTest, ACommentContinuedOnTheNextLineHoldsNoUse) {
  OnlySwitches({kUnusedLocal});
  EXPECT_EQ(Rows{Row(3, 3, "P", "", "note")},
            ScanBody({"Private Sub P()", "    Dim note As Long",
                      "    x = 1 ' see _", "    note", "End Sub"}));
}

TEST_F(LocalsTest, EveryUntypedElementIsAVariant) {
  OnlySwitches({kImplicitVariant});
  EXPECT_EQ(
      (Rows{Row(2, 3, "", "Dim a, b"), Row(2, 3, "", "Dim a, b"),
            Row(2, 5, "", "Static v(1 To 10), w"),
            Row(2, 5, "", "Static v(1 To 10), w")}),
      ScanBody({"Private Sub P()", "    Dim a, b", "    Dim s$, t As Long",
                "    Static v(1 To 10), w", "End Sub"}));
}

TEST_F(LocalsTest, UnusedLocalsInTableOrderAtTheirOwnLines) {
  OnlySwitches({kUnusedLocal});
  // Arguments, then the return value, then the locals; a declaration line
  // counts no uses, nor does a marked line.
  EXPECT_EQ(
      (Rows{Row(3, 2, "Calc", "", "Calc"), Row(3, 4, "Calc", "", "q"),
            Row(3, 5, "Calc", "", "k")}),
      ScanBody({"Private Function Calc(x As Long) As Long", "    Dim r As Long",
                "    Dim q As Long: q = x", "    Dim k As Long", "    r = x",
                "    k = 1 'ZENKA", "End Function"}));
}

TEST_F(LocalsTest, EachProcedureStartsWithAnEmptyTable) {
  OnlySwitches({kUnusedLocal});
  EXPECT_EQ((Rows{Row(3, 3, "A", "", "a"), Row(3, 8, "B", "", "b")}),
            ScanBody({"Private Sub A()", "    Dim a As Long", "End Sub",
                      "Private Sub B()", "    Dim a As Long", "    a = 1",
                      "    Dim b As Long", "End Sub"}));
}

TEST_F(LocalsTest, DeclarationsAreEnteredWithTheirLineCounter) {
  FileScan& s = Direct(kModule);
  s.line_counter = 9;
  HandleLocalDeclaration(s, u"Dim a As Long, b() As String, c%, d");
  ASSERT_EQ(4u, s.locals.size());
  const char16_t* names[] = {u"a", u"b", u"c", u"d"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(names[i], s.locals[i].name);
    EXPECT_EQ(9, s.locals[i].line);
    EXPECT_EQ(0, s.locals[i].use_count);
  }
  CountLocalUses(s, u"a = b(1) & c% & d & a");
  EXPECT_EQ(2, s.locals[0].use_count);
  EXPECT_EQ(1, s.locals[3].use_count);
}

// The list reuses its entries from procedure to procedure: after clear()
// each name entered is only its own (longer, shorter, empty, past the kept
// capacity), with no use and its own line; an entry pushed from the list
// itself while the list grows keeps its name and count.
TEST(LocalListTest, EntriesStartAfreshAfterClear) {
  const Str long_name(LocalList::kKeptCapacity + 50, u'n');
  const std::vector<std::vector<Str>> procedures = {
      {u"aRatherLongLocalName", u"b", long_name, u"c"},
      {u"x", u"aLongerNameThanTheOneBeforeIt", u""},
      {},
      {long_name, u"yy", u"z", u"w", u"v", u"u"},
  };
  LocalList list;
  int line = 0;
  for (const auto& names : procedures) {
    list.clear();
    ++line;
    for (const Str& name : names) {
      list.Add(name, line);
      EXPECT_EQ(0, list.back().use_count);
      list.back().use_count = 5;  // left in the entry for the next one
    }
    ASSERT_EQ(names.size(), list.size());
    size_t k = 0;
    for (const LocalEntry& entry : list) {
      EXPECT_EQ(names[k], entry.name);
      EXPECT_EQ(line, entry.line);
      EXPECT_EQ(5, entry.use_count);
      ++k;
    }
  }
  list = {{u"first", 3, 1}};
  for (int k = 0; k < 40; ++k) list.push_back(list[0]);
  ASSERT_EQ(41u, list.size());
  for (const LocalEntry& entry : list) {
    EXPECT_EQ(u"first", entry.name);
    EXPECT_EQ(3, entry.use_count);
  }
}

}  // namespace
}  // namespace zk
