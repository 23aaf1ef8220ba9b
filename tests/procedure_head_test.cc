// Procedure heads: the scope checks (kinds 1, 9), the event test (kind 12
// event form, whether an error handler is required), arguments and return
// values (kinds 2, 4, the local table) and the per-procedure state.
#include "analysis/procedure_head.h"

#include <random>

#include "analysis/analysis_error.h"
#include "check_test_support.h"
#include "text/compare.h"

namespace zk {
namespace {

using ProcedureHeadTest = CheckTest;

TEST_F(ProcedureHeadTest, PublicInFormOnlyInFormsAndImplicitPublicEverywhere) {
  OnlySwitches({kPublicInForm, kImplicitPublic});
  Lines code = {"Public Const MAX = 5",
                "Public Sub Go()",
                "End Sub",
                "Sub Run()",
                "End Sub",
                "Public x As Long 'zenka",
                "Static Function F() As Long 'ZENKA",
                "End Function"};
  EXPECT_EQ((Rows{Row(9, 2, "", "Public Const MAX = 5", "", "Form1.frm"),
                  Row(9, 3, "", "Public Sub Go()", "", "Form1.frm"),
                  Row(1, 5, "", "Sub Run()", "", "Form1.frm")}),
            Scan(FormFile({}, code), kForm, u"Form1.frm"));
  // The same lines in a user control lose both kind 9 rows but keep kind 1. The two lines with the
  // 'zenka mark, in either case, give no row in either scan.
  EXPECT_EQ((Rows{Row(1, 5, "", "Sub Run()", "", "UC1.ctl")}),
            Scan(FormFile({}, code), kUserControl, u"UC1.ctl"));
}

TEST_F(ProcedureHeadTest, EventProceduresAreThoseOfTheModulesObjects) {
  OnlySwitches({kMissingOnError, kUnusedProcedure});
  Lines designer = {"   Begin VB.TextBox Text1", "   End",
                    "   Begin VB.CommandButton cmd_Ok", "   End"};
  // A procedure whose name has an object before a "_" is an event and needs a handler (kind 11);
  // otherwise it is reported as kind 12. For cmd_Ok_Click the prefix "cmd" names nothing but
  // "cmd_Ok" does, and its On Error line spares it the kind 11 row.
  Lines code = {"Private Sub Text1_Change()",  // 2: event, no handler
                "End Sub",
                "Private Sub Text2_Change()",  // 4: no such object
                "End Sub",
                "Private Sub cmd_Ok_Click()",  // 6: second prefix matches
                "    On Error GoTo Fail",
                "End Sub",
                "Private Sub Form_Load()",  // 9: the base object
                "End Sub",
                "Private Sub text1_GotFocus()",  // 11: case ignored
                "End Sub"};
  EXPECT_EQ((Rows{Row(11, 2, "Text1_Change", "", "", "Form1.frm"),
                  Row(12, 4, "Text2_Change", "", "ｲﾍﾞﾝﾄ", "Form1.frm"),
                  Row(11, 9, "Form_Load", "", "", "Form1.frm"),
                  Row(11, 11, "text1_GotFocus", "", "", "Form1.frm")}),
            Scan(FormFile(designer, code), kForm, u"Form1.frm"));

  state_.settings.compare_mode = 0;
  EXPECT_EQ((Rows{Row(11, 2, "Text1_Change", "", "", "Form1.frm"),
                  Row(12, 4, "Text2_Change", "", "ｲﾍﾞﾝﾄ", "Form1.frm"),
                  Row(11, 9, "Form_Load", "", "", "Form1.frm"),
                  Row(12, 11, "text1_GotFocus", "", "ｲﾍﾞﾝﾄ", "Form1.frm")}),
            Scan(FormFile(designer, code), kForm, u"Form1.frm"));

  // Without check 12 the designer's names are not collected: only the base
  // object's procedures are event procedures.
  OnlySwitches({kMissingOnError});
  EXPECT_EQ((Rows{Row(11, 9, "Form_Load", "", "", "Form1.frm")}),
            Scan(FormFile(designer, code), kForm, u"Form1.frm"));
}

TEST_F(ProcedureHeadTest, ModuleKindDecidesWhoIsAnEventCandidate) {
  OnlySwitches({kMissingOnError, kUnusedProcedure});
  Lines code = {"Private Sub Do_It()", "End Sub"};
  // In a module or class the "_" has no event meaning, so no handler is asked for. There is no
  // unused row either, because names with "_" stay out of the list of private procedures.
  EXPECT_EQ(Rows{}, ScanBody(code, kModule));
  EXPECT_EQ(Rows{}, ScanBody(code, kClass, u"Class1.cls"));
  // A Designer file knows no objects: every name with "_" is an event.
  EXPECT_EQ((Rows{Row(11, 2, "Do_It", "", "", "D.dsr")}),
            ScanBody(code, kDesigner, u"D.dsr"));
}

TEST_F(ProcedureHeadTest, JapaneseObjectNamesAreComparedAsCharacters) {
  OnlySwitches({kMissingOnError, kUnusedProcedure});
  Lines designer = {"   Begin VB.CommandButton 表示ボタン", "   End",
                    "   Begin VB.ListBox ｿｰﾄ一覧", "   End"};
  // The last name is the start of a real object's name. A prefix must equal the whole object name,
  // so 表示 does not match 表示ボタン and the procedure gets kind 12.
  Lines code = {"Private Sub 表示ボタン_Click()", "End Sub",
                "Private Sub ｿｰﾄ一覧_Click()",    "End Sub",
                "Private Sub 表示_Click()",       "End Sub"};
  EXPECT_EQ((Rows{Row(11, 2, "表示ボタン_Click", "", "", "Form1.frm"),
                  Row(11, 4, "ｿｰﾄ一覧_Click", "", "", "Form1.frm"),
                  Row(12, 6, "表示_Click", "", "ｲﾍﾞﾝﾄ", "Form1.frm")}),
            Scan(FormFile(designer, code), kForm, u"Form1.frm"));
}

TEST_F(ProcedureHeadTest, UntypedArgumentsAndReturnValues) {
  // Arguments give at most one finding per head however many lack a type, and the return value
  // gives one of its own. A type suffix counts as a type, on an argument or on the function's
  // name. Property Get is tested for a return value, Property Let only for its arguments.
  OnlySwitches({kImplicitVariant});
  const struct {
    const char* head;
    int findings;
  } cases[] = {
      {"Function Foo(a, b)", 2},  // once for the arguments, once for the return
      {"Function Foo$(a As Long)", 0}, {"Function Foo(a As Long) As Long", 0},
      {"Sub Foo(a, b, ByVal c)", 1},   {"Sub Foo(s$, n%, l&, d#, f!, c@)", 0},
      {"Property Get Value()", 1},     {"Property Get Value() As Long", 0},
      {"Property Let Value(v)", 1},    {"Function 能力(値)", 2},
  };
  for (const auto& c : cases) {
    // The count builds that many equal rows, each with the whole head as its text; a count of 0
    // gives an empty list.
    Rows expected(c.findings, Row(2, 2, "", c.head));
    EXPECT_EQ(expected, ScanBody({c.head, "End Sub"})) << c.head;
  }
}

TEST_F(ProcedureHeadTest, ArgumentsAndReturnValueEnterTheLocalTable) {
  OnlySwitches({kUnusedLocal});
  // The return value is entered as a local under the function's bare name, after the arguments.
  // Nothing assigns it here, so it is reported as "Foo", while the procedure column keeps the
  // suffix in "Foo$".
  EXPECT_EQ((Rows{Row(3, 2, "Foo$", "", "a"), Row(3, 2, "Foo$", "", "Foo")}),
            ScanBody({"Function Foo$(a As Long)", "End Function"}));
  // Bare names: no suffix, "Optional ", "ParamArray ", "ByVal ", "ByRef ".
  EXPECT_EQ(
      (Rows{}),
      ScanBody({"Private Function G(ByVal a As Long, Optional ByRef b% = 1, "
                "ParamArray c() As Variant) As Long",
                "    G = a + b% + UBound(c)", "End Function"}));
  // An event procedure's typed arguments are not entered, untyped ones are.
  EXPECT_EQ(
      (Rows{Row(3, 2, "Form_KeyPress", "", "Shift", "Form1.frm")}),
      Scan(
          FormFile({}, {"Private Sub Form_KeyPress(KeyAscii As Integer, Shift)",
                        "End Sub"}),
          kForm, u"Form1.frm"));
}

TEST_F(ProcedureHeadTest, ImplicitByRefAgainstTheCandidateTable) {
  OnlySwitches({kImplicitByRef});
  // An entry holds a type name or a suffix. The first one matches "y As Long", the second matches
  // "n&"; "As Long" is not found through the "&" entry, nor "n&" through the "Long" one.
  state_.tables.byval_candidates = {{u"Long", u""}, {u"", u"&"}};
  const struct {
    const char* head;
    // An explicit ByVal or ByRef, an array and a ParamArray are exempt, while Optional alone is
    // not. An argument with neither type nor suffix, like "v", matches no entry.
    int findings;
  } cases[] = {
      {"Sub P(ByVal x As Long, y As Long, z As Long)", 1},  // once per head
      {"Sub P(a() As Long)", 0},
      {"Sub P(Optional y As Long = 5)", 1},
      {"Sub P(ByRef y As Long)", 0},
      {"Sub P(ParamArray v() As Long)", 0},
      {"Sub P(s As String, n&)", 1},
      {"Sub P(n%, v)", 0},
      {"Sub P(x As long)", 0},  // type names are compared exactly
  };
  for (const auto& c : cases) {
    Rows expected(c.findings, Row(4, 2, "", c.head));
    EXPECT_EQ(expected, ScanBody({c.head, "End Sub"})) << c.head;
  }
  // In an event procedure typed arguments are skipped, untyped ones tested.
  EXPECT_EQ((Rows{Row(4, 4, "", "Private Sub Form_Move(n&)", "", "Form1.frm")}),
            Scan(FormFile({}, {"Private Sub Form_Resize(x As Long)", "End Sub",
                               "Private Sub Form_Move(n&)", "End Sub"}),
                 kForm, u"Form1.frm"));
  // With no candidates there is nothing to match, so the switch alone gives no findings.
  state_.tables.byval_candidates.clear();
  EXPECT_EQ(Rows{}, ScanBody({"Sub P(y As Long, n&)", "End Sub"}));
}

TEST_F(ProcedureHeadTest, IsByValCandidateLooksUpTypeNameOrSuffix) {
  AnalysisTables& t = state_.tables;
  // The last argument of IsByValCandidate is a suffix number, with -1 for none: against this table
  // 1 finds the "%" entry and 2 does not. Either a matching type name or a matching suffix is
  // enough, and extra blanks around the type name are ignored.
  t.byval_candidates = {{u"Long", u""}, {u"", u"%"}};
  const struct {
    const char16_t* e;
    int suffix;
    bool expected;
  } cases[] = {
      {u"y As Long", -1, true},
      {u"y As  Long ", -1, true},
      {u"y As Integer", -1, false},
      {u"y As ", -1, false},
      {u"n", 1, true},
      {u"n", 2, false},
      {u"v", -1, false},
      {u"y As Long", 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, IsByValCandidate(t, c.e, c.suffix)) << ToUtf8(c.e);
  }
  // An entry with an empty type name never matches an empty type.
  t.byval_candidates = {{u"", u""}};
  EXPECT_FALSE(IsByValCandidate(t, u"y As ", -1));
  // An empty table matches nothing, even a type that was a candidate before.
  t.byval_candidates.clear();
  EXPECT_FALSE(IsByValCandidate(t, u"y As Long", -1));
}

TEST_F(ProcedureHeadTest, FindingsOfOneHeadComeInTheirOrder) {
  OnlySwitches({kImplicitVariant, kImplicitByRef, kUnusedProcedure});
  state_.tables.byval_candidates = {{u"Long", u""}};
  const char* head = "Private Function Foo_Bar(a, b As Long, c, d As Long)";
  // The order is the event test, the untyped arguments, the implicit ByRef, then the return value.
  // The untyped "a" and "c" share the first kind 2 row, "b" and "d" share the kind 4 row, and the
  // second kind 2 row is for the missing return type.
  EXPECT_EQ((Rows{Row(12, 2, "Foo_Bar", "", "ｲﾍﾞﾝﾄ", "Form1.frm"),
                  Row(2, 2, "", head, "", "Form1.frm"),
                  Row(4, 2, "", head, "", "Form1.frm"),
                  Row(2, 2, "", head, "", "Form1.frm")}),
            Scan(FormFile({}, {head, "    Foo_Bar = a", "End Function"}), kForm,
                 u"Form1.frm"));
}

TEST_F(ProcedureHeadTest, MarkedHeadMakesNoFindingAndNeedsNoHandler) {
  // Without the mark this head would be an event procedure with no handler, an untyped argument
  // and no return type. The mark on the head line also lifts the need for a handler in the body.
  Lines code = {"Private Function Form_Load(a) 'ZENKA", "    x = 1",
                "End Function"};
  EXPECT_EQ(Rows{}, Scan(FormFile({}, code), kForm, u"Form1.frm"));
}

TEST_F(ProcedureHeadTest, OddArgumentListsAreHandledGently) {
  OnlySwitches({kImplicitVariant, kImplicitByRef});
  state_.tables.byval_candidates = {{u"Long", u""}};
  // An unclosed list, an unclosed literal in a default value, a literal
  // holding ", " and "=", and a default value with parentheses.
  EXPECT_EQ((Rows{Row(4, 2, "", "Sub P(a As Long"),
                  Row(2, 6, "", "Sub R(Optional v = (1, 2))")}),
            ScanBody({"Sub P(a As Long", "End Sub",
                      "Sub Q(Optional s As String = \"x, y = z)", "End Sub",
                      "Sub R(Optional v = (1, 2))", "End Sub"}));
}

// These tests call the head handling directly instead of scanning a file, so they can look at the
// FileScan fields it leaves behind.
class ProcedureHeadStateTest : public CheckTest {
 protected:
  // Hands `head` to the head handling as the scanner would, at line
  // counter 7 with a header ending at line 2.
  FileScan& Head(const Str& head, int scope, int proc_kind, size_t name_start,
                 bool marked = false) {
    FileScan& s = Direct(kModule);
    s.line_counter = 7;
    s.header_end = 2;
    s.in_procedure = true;
    s.scope = scope;
    s.proc_kind = proc_kind;
    s.line_marked = marked;
    // From here on the fields hold what an earlier procedure might have left, each with a value
    // that differs from the one a fresh procedure starts with. A field that the head handling
    // forgets to reset therefore shows up in the tests.
    s.description = u"old";
    s.locals.push_back({u"old", 3, 1});
    s.proc_empty = false;
    s.error_handler_seen = false;
    // name_start is the index of the name's first character: 12 for "Private Sub Foo", since
    // "Private Sub " has 12 characters.
    HandleProcedureHead(s, head, name_start);
    return s;
  }
};

// Heads one after the other in one file: each list holds only its own
// procedure's names, whatever the lists before held (their names' storage
// is reused), with the counts and lines of its own entries.
TEST_F(ProcedureHeadStateTest, EachHeadStartsItsOwnList) {
  // One FileScan serves all the heads, so what one round leaves in the list is there when the next
  // head comes.
  FileScan& s = Direct(kModule);
  s.header_end = 2;
  const struct {
    Str head;
    std::vector<Str> names;
  } heads[] = {
      {u"Function LongNamedFunction(ByVal aVeryLongArgumentName As Long, "
       u"Optional anotherRatherLongName As String) As Long",
       {u"aVeryLongArgumentName", u"anotherRatherLongName",
        u"LongNamedFunction"}},
      {u"Function F(a, b$)", {u"a", u"b", u"F"}},
      {u"Sub S()", {}},
      {u"Sub T(ParamArray rest() As Variant, x&)", {u"rest", u"x"}},
  };
  int counter = 10;
  for (const auto& h : heads) {
    s.line_counter = ++counter;
    s.in_procedure = true;
    s.scope = kScopePublic;
    s.proc_kind =
        h.head.compare(0, 9, u"Function ") == 0 ? kProcFunction : kProcSub;
    // These heads have no scope word, so the name starts right after the first blank: at 9 for
    // "Function F", at 4 for "Sub S".
    HandleProcedureHead(s, h.head, h.head.find(u' ') + 1);
    std::vector<Str> names;
    for (const LocalEntry& e : s.locals) {
      names.push_back(e.name);
      EXPECT_EQ(0, e.use_count);
      EXPECT_EQ(counter, e.line);
    }
    EXPECT_EQ(h.names, names) << ToUtf8(h.head);
    // Uses and a declaration, as the procedure's lines would add them.
    for (LocalEntry& e : s.locals) e.use_count = 3;
    // Raising the counts and adding one more name dirties the list. If the next head kept an old
    // count or an old entry, the checks above would fail in the next round.
    s.AddLocal(u"declaredInTheBodyWithALongName", counter);
  }
}

TEST_F(ProcedureHeadStateTest, PrivateProceduresWithoutUnderscoreAreListed) {
  FileScan& s =
      Head(u"Private Sub Foo (a As Long)", kScopePrivate, kProcSub, 12);
  // The blank before "(" is not part of the name.
  EXPECT_EQ(u"Foo", s.proc_name);
  ASSERT_EQ(1u, s.private_procs.size());
  EXPECT_EQ(u"Foo", s.private_procs[0].name);
  // The private list stores the line without the header: counter 7 less header end 2 gives 5.
  // head_line and the locals keep the raw counter, 7.
  EXPECT_EQ(5, s.private_procs[0].line);
  EXPECT_EQ(7, s.head_line);
  EXPECT_TRUE(s.description.empty());
  EXPECT_TRUE(s.proc_empty);
  // Foo is no event procedure, so it needs no handler, and the flag starts as if one had been
  // seen.
  EXPECT_TRUE(s.error_handler_seen);
  ASSERT_EQ(1u, s.locals.size());
  // The leftover entry "old" is gone and only the argument remains.
  EXPECT_EQ(u"a", s.locals[0].name);
  EXPECT_EQ(7, s.locals[0].line);

  FileScan& marked = Head(u"Dim Sub Bar()", kScopePrivate, kProcSub, 8, true);
  ASSERT_EQ(1u, marked.private_procs.size());
  // A marked private procedure is still listed, but with line -1 in place of a real line, and its
  // arguments are not entered as locals.
  EXPECT_EQ(-1, marked.private_procs[0].line);
  EXPECT_TRUE(marked.locals.empty());

  // A name with "_" is left to the event test, and a public procedure may be called from other
  // files, so neither enters the private list.
  EXPECT_TRUE(Head(u"Private Sub Do_It()", kScopePrivate, kProcSub, 12)
                  .private_procs.empty());
  EXPECT_TRUE(Head(u"Public Sub Go()", kScopePublic, kProcSub, 11)
                  .private_procs.empty());
}

TEST_F(ProcedureHeadStateTest, FunctionListModeOnlyStartsTheProcedure) {
  state_.settings.function_list_mode = true;
  FileScan& s = Head(u"Private Function Foo(a) As Long", kScopePrivate,
                     kProcFunction, 17);
  EXPECT_EQ(u"Foo", s.proc_name);
  EXPECT_EQ(7, s.head_line);
  EXPECT_TRUE(s.description.empty());
  // The list is cleared of "old", yet neither the argument nor the return value is entered. The
  // procedure still goes into the private list, as the next check shows.
  EXPECT_TRUE(s.locals.empty());
  EXPECT_EQ(1u, s.private_procs.size());
}

TEST_F(ProcedureHeadStateTest, CrossReferencePassOnlyEntersTheProcedure) {
  state_.session.second_pass = true;
  FileScan& s = Head(u"Private Sub Foo(a)", kScopePrivate, kProcSub, 12);
  // The handling returns before it touches any of this: the name was never set, and the
  // description keeps its leftover value.
  EXPECT_TRUE(s.proc_name.empty());
  EXPECT_TRUE(s.private_procs.empty());
  EXPECT_EQ(u"old", s.description);
}

TEST_F(ProcedureHeadStateTest, HeadWithoutParenthesisFailsTheFile) {
  FileScan& s = Direct(kModule);
  s.proc_name = u"Last";
  // The failure must come before the name is stored, so that the scan still holds the last good
  // procedure name, "Last", after the throw.
  EXPECT_THROW(HandleProcedureHead(s, u"Public Function Foo As Long", 16),
               AnalysisError);
  EXPECT_EQ(u"Last", s.proc_name);
}

// The event test's set of object names against the plain rule: each prefix
// before a "_" compared with every object, in both modes, with objects
// added between the tests as a designer section adds them.
TEST(ObjectNameIndexTest, AgreesWithComparingEveryObject) {
  const std::vector<Str> units = {u"a",      u"A",      u"_",      u"b",
                                  u"1",      u"\u00C4", u"\u00E4", u"\uFF21",
                                  u"\uFF41", u"\uFF71", u"\u0130", u"i"};
  // The fixed seed makes each run repeat the same sequence, so a failing round and step can be
  // reached again.
  std::mt19937 random(41);
  auto random_text = [&](size_t max_length) {
    Str text;
    // The length may be 0, so empty object names occur; one of these matches a name that begins
    // with "_", whose first prefix is empty.
    for (size_t n = random() % (max_length + 1); n > 0; --n) {
      text += units[random() % units.size()];
    }
    return text;
  };
  auto plain = [](const std::vector<Str>& objects, int mode, StrView name) {
    // Every "_" is tried in turn: "cmd_Ok_Click" gives the prefixes "cmd" and "cmd_Ok". The text
    // after the last "_" is never a prefix.
    for (size_t us = name.find(u'_'); us != StrView::npos;
         us = name.find(u'_', us + 1)) {
      for (const Str& object : objects) {
        if (EqualInMode(name.substr(0, us), object, mode)) return true;
      }
    }
    return false;
  };
  for (int round = 0; round < 200; ++round) {
    // The index lives through all 60 steps while the list grows and the mode flips, so it must
    // notice both changes. An answer kept from an earlier list or mode would differ from the plain
    // rule.
    ObjectNameIndex index;
    std::vector<Str> objects;
    int mode = static_cast<int>(random() % 2);
    for (int step = 0; step < 60; ++step) {
      if (random() % 3 == 0) objects.push_back(random_text(4));
      if (random() % 10 == 0) mode = 1 - mode;
      const Str name = random_text(9);
      ASSERT_EQ(plain(objects, mode, name),
                index.NamesObject(objects, mode, name))
          << "round " << round << " step " << step;
    }
  }
}

// The plain list's walk against the general split, each element cut at
// its "=" and searched for " As ", on random lists of the pieces heads are
// made of (long enough for the eight-unit steps and their ends); the fast
// path must also take the usual lists.
TEST(SplitPlainArgumentsTest, AgreesWithTheGeneralSplit) {
  // Several pieces are near misses that become a separator only when joined: " A" followed by "s "
  // makes " As ", so the search must also find one built across pieces.
  const std::vector<Str> pieces = {
      u"a",         u"x1",          u" ",   u", ",        u",",
      u"(",         u")",           u"()",  u"\"",        u"\"\"",
      u" As ",      u"As",          u"A",   u" A",        u"s ",
      u"Long",      u"ByVal ",      u" = ", u"=",         u"_",
      u"Optional ", u"ParamArray ", u"$",   u"\"a, b)\"", u"aItemRate72370"};
  std::mt19937 random(43);
  size_t plain = 0;
  std::vector<ArgView> views;
  std::vector<Str> joined;
  PlainArgument out[kMostPlainArguments];
  for (int round = 0; round < 50000; ++round) {
    Str line = u"Sub F(";
    for (size_t n = random() % 24; n > 0; --n) {
      line += pieces[random() % pieces.size()];
    }
    // A quarter of the lines get no closing parenthesis here, which gives unclosed lists, though a
    // random piece may still close them.
    if (random() % 4 != 0) line += u")";
    if (random() % 3 == 0) line += u" As Long";
    // "Sub F(" has six characters, so 6 is the index of the first character inside the list.
    const size_t from = 6;
    size_t fast_close = 0;
    const size_t fast_count = SplitPlainArguments(line, from, &fast_close, out);
    size_t close = 0;
    const size_t count =
        SplitArgumentViewsToClose(line, from, &close, &views, &joined);
    const StrView rest = StrView(line).substr(from, close - from);
    // A list is plain when it is closed, holds no further "(" and no quote, and fits into the
    // output array. The fast path must refuse every other list by returning npos, and must not
    // refuse a plain one.
    const bool expected_plain = close < line.size() &&
                                rest.find_first_of(u"(\"") == StrView::npos &&
                                count <= kMostPlainArguments;
    ASSERT_EQ(expected_plain, fast_count != StrView::npos) << ToUtf8(line);
    if (!expected_plain) continue;
    ++plain;
    ASSERT_EQ(close, fast_close) << ToUtf8(line);
    ASSERT_EQ(count, fast_count) << ToUtf8(line);
    for (size_t k = 0; k < count; ++k) {
      StrView e = views[k].text;
      EXPECT_FALSE(views[k].is_array);
      // An element without "=" stays whole, as substr takes npos as "to the end". Cutting first
      // also means that an " As " inside a default value does not count.
      e = e.substr(0, e.find(u'='));
      // The start is an offset into the whole line, not into the list, and the size leaves out the
      // "=" and the default value.
      ASSERT_EQ(e, StrView(line).substr(out[k].start, out[k].size))
          << ToUtf8(line) << " element " << k;
      ASSERT_EQ(FindSpacedAs(e), out[k].as) << ToUtf8(line) << " element " << k;
    }
  }
  // Without this floor the test could pass with hardly a plain list compared; more than 5000 of
  // the 50000 rounds must get this far.
  EXPECT_GT(plain, 5000u);
}

}  // namespace
}  // namespace zk
