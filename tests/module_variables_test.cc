// Module-level variables: which declarations are tracked and under which
// name, the candidate entries, and which procedure lines remove them (the
// whole-word rule, the own-file rule of the public list), checked against
// the rule as written on random lines.
#include "analysis/module_variables.h"

#include <algorithm>
#include <random>

#include "analysis/candidate_index.h"
#include "analysis/text_scan.h"
#include "check_test_support.h"
#include "text/like.h"

namespace zk {
namespace {

// The candidates' texts are kept in shared blocks: every text kept reads
// back as it was given, also once the store and the other copies are gone,
// across block ends, in blocks that grow, and for texts too long to share a
// block (own blocks).
TEST(SharedTextTest, KeptTextsReadBackAsGiven) {
  std::mt19937 random(7);
  std::vector<Str> given;
  std::vector<SharedText> kept;
  {
    SharedTextStore store;
    for (int k = 0; k < 400; ++k) {
      // Mostly short texts, some empty, some longer than the first blocks
      // hold, some longer than a shared block takes.
      const size_t length = k % 50 == 0   ? 2049 + random() % 3000
                            : k % 11 == 0 ? 200 + random() % 1849
                            : k % 7 == 0  ? 0
                                          : random() % 200;
      Str text;
      for (size_t i = 0; i < length; ++i) {
        text += static_cast<char16_t>(u'!' + random() % 0x3000);
      }
      given.push_back(text);
      kept.push_back(store.Keep(text));
      if (k % 3 == 0) {
        SharedText copy = kept.back();  // dropped again right away
        EXPECT_EQ(copy, kept.back());
      }
    }
  }
  ASSERT_EQ(given.size(), kept.size());
  for (size_t k = 0; k < given.size(); ++k) {
    EXPECT_EQ(kept[k].view(), StrView(given[k])) << k;
    EXPECT_EQ(kept[k], given[k]) << k;
    EXPECT_EQ(kept[k].str(), given[k]) << k;
    EXPECT_EQ(SharedText(given[k]), kept[k]) << k;
  }
  // Equality is of the texts, wherever they lie.
  const SharedText a(u"m_count"), b = SharedTextStore().Keep(u"m_count");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_TRUE(a != SharedText(u"m_coun"));
  EXPECT_TRUE(SharedText() == Str());
  EXPECT_EQ(a + u"@" + b, Str(u"m_count@m_count"));
}

TEST(ParseModuleVariableTest, NamesAndUntrackedForms) {
  const struct {
    const char16_t* text;  // after the scope word
    bool declares;
    const char16_t* name;
  } cases[] = {
      {u"m_count As Long", true, u"m_count"},
      {u"arr(1 To 10) As String", true, u"arr"},
      {u"s$", true, u"s"},
      {u"m_total%", true, u"m_total"},
      {u"arr()", true, u"arr"},
      {u"m_v", true, u"m_v"},
      {u"x As Integer, y As Long", true, u"x"},
      {u"a, b As Long", true, u"b"},
      {u"a, b(1, 2) As Long", true, u"b"},
      {u"x(f(1), 2) As Long", true, u"x"},
      {u"m_name As String * 20", true, u"m_name"},
      {u"a b) As Long", true, u"a b)"},  // a ")" without "(": the whole head
      {u"Const MAX = 5", false, u""},
      {u"Const MAX As Long = 5", false, u""},
      {u"Declare Function GetTickCount Lib \"kernel32\" () As Long", false,
       u""},
      {u"Declare Sub Sleep Lib \"kernel32\"", false, u""},
      {u"Event Done()", false, u""},
      {u"Event Progress(ByVal n As Long)", false, u""},
      {u"WithEvents m_obj As Foo", false, u""},
      {u"Type Point", false, u""},
      {u"Enum Colors", false, u""},
      // A word inside a literal does not make the line a constant or event.
      {u"m_x As Variant: m_y = \" Event \"", true, u"m_x"},
      // Case counts: "const" is no keyword of the patterns.
      {u"const_x As Long", true, u"const_x"},
  };
  for (const auto& c : cases) {
    Str name = u"(unchanged)";
    EXPECT_EQ(c.declares, ParseModuleVariable(c.text, &name)) << ToUtf8(c.text);
    if (c.declares) {
      EXPECT_EQ(Str(c.name), name) << ToUtf8(c.text);
    }
  }
}

// The one walk over a usual declaration gives what the rule as written
// gives, for random texts of the pieces that steer it (spaces, commas,
// brackets, " As " and its parts, the untracked words and their first
// letters, literals), of every length around the eight-unit blocks.
TEST(ParseModuleVariableTest, OneWalkEqualsTheRuleAsWritten) {
  const std::vector<Str> pieces = {
      u" ",        u"  ",   u",",    u", ",  u"(",  u")",      u"()",
      u"(1 To 2)", u" As ", u"As",   u"A",   u"s",  u"x",      u"m_count",
      u"\"",       u" Co",  u"De",   u" Ev", u"Wi", u"Const ", u" = ",
      u"$",        u"#",    u"名前", u"\t"};
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    Str text;
    for (int k = static_cast<int>(random() % 12); k >= 0; --k) {
      text += pieces[random() % pieces.size()];
    }
    if (random() % 2 != 0) text += u" As Long";
    if (random() % 3 == 0) text += Str(random() % 9, u' ');
    Str fast = u"(unchanged)", plain = u"(unchanged)";
    const bool declares = ParseModuleVariableByRule(text, &plain);
    EXPECT_EQ(declares, ParseModuleVariable(text, &fast)) << ToUtf8(text);
    EXPECT_EQ(plain, fast) << ToUtf8(text);
  }
}

void ExpectUntrackedFormsArePatterns(const std::vector<Str>& pieces,
                                     unsigned seed, int most_pieces);

// The untracked forms are wildcard patterns; texts with " As " otherwise
// always declare a variable, so the answer is exactly "no pattern matches".
// The second table cuts the patterns' words apart (their first two letters,
// which a quick test looks for after a space, and the rest), literals
// among them.
TEST(ParseModuleVariableTest, UntrackedFormsAreThePatterns) {
  const std::vector<std::vector<Str>> tables = {
      {u" Const ", u" = ", u" Declare ", u" Event ", u" WithEvents ", u"Const",
       u"=", u" ", u"x", u"\"", u"Event", u"Declare"},
      {u"Co", u"nst", u"De", u"clare", u"Ev", u"ent", u"Wi", u"thEvents", u" ",
       u" ", u"=", u"\"", u"C", u"o", u"ZENKARO_DUMMY$", u"x"}};
  for (size_t t = 0; t < tables.size(); ++t) {
    ExpectUntrackedFormsArePatterns(tables[t], static_cast<unsigned>(3 + t),
                                    t == 0 ? 6 : 14);
  }
}

void ExpectUntrackedFormsArePatterns(const std::vector<Str>& pieces,
                                     unsigned seed, int most_pieces) {
  std::mt19937 random(seed);
  for (int i = 0; i < 3000; ++i) {
    Str text;
    for (int k = random() % most_pieces; k >= 0; --k) {
      text += pieces[random() % pieces.size()];
    }
    text += u" As Long";
    Str s = u" " + MaskStringLiterals(text);
    bool untracked = false;
    for (const char16_t* pattern :
         {u"* Const * = *", u"* Declare *", u"* Event *", u"* WithEvents *"}) {
      untracked = untracked || Like(s, pattern);
    }
    Str name;
    EXPECT_EQ(!untracked, ParseModuleVariable(text, &name)) << ToUtf8(text);
  }
}

// The rule as written, defined below with the tests that use it.
void LiteralMark(std::vector<ModuleVarCandidate>* unused,
                 std::vector<ModuleVarCandidate>* own_file, const Str& line,
                 const Str& source);

class ModuleVariablesTest : public CheckTest {
 protected:
  ModuleVariablesTest() {
    OnlySwitches({});
    state_.settings.module_variable_check = true;
  }
  // The lists as the project reader reads them after a pass.
  std::vector<ModuleVarCandidate>& Unused() {
    CandidateIndex::Settle(state_.session);
    return state_.session.module_var_candidates;
  }
  std::vector<ModuleVarCandidate>& OwnFileOnly() {
    CandidateIndex::Settle(state_.session);
    return state_.session.public_var_candidates;
  }
  // The lists as texts: name "@" file "<" line ">" declaration.
  static std::vector<Str> Texts(const std::vector<ModuleVarCandidate>& list) {
    std::vector<Str> texts;
    for (const ModuleVarCandidate& c : list) {
      texts.push_back(c.name + u"@" + c.file + u"<" + Decimal(c.line) + u">" +
                      c.declaration);
    }
    return texts;
  }
  // The cross-reference pass over one member, as the project reader runs
  // it: every switch off.
  void SecondPass(const Lines& lines, int kind = kModule,
                  const Str& name = u"Module1.bas") {
    auto switches = state_.settings.switches;
    state_.settings.switches.fill(false);
    state_.session.second_pass = true;
    Scan(lines, kind, name);
    state_.session.second_pass = false;
    state_.settings.switches = switches;
  }
  // Public variables `names` declared in A.bas, then `line` read as a
  // procedure line of B.bas against fresh lists: the lists must be what
  // the rule as written (LiteralMark) leaves.
  void ExpectMarksAsTheRuleAsWritten(const std::vector<Str>& names,
                                     const Str& line) {
    Unused().clear();
    OwnFileOnly().clear();
    std::vector<ModuleVarCandidate> unused, own_file;
    ResultFile out(
        platform_.OpenTextWrite(u"C:\\p\\x.CSV", WriteMode::kReplace),
        u"C:\\p\\x.CSV");
    ResultFileSink sink(ctx_, out);
    {
      state_.session.current_source_file = u"A.bas";
      FileScan s(ctx_, sink, kModule);
      for (const Str& name : names) {
        TrackModuleVariable(s, name + u" As Long", kScopePublic);
        const ModuleVarCandidate entry{name, u"A.bas", 0, s.current_line};
        unused.push_back(entry);
        own_file.push_back(entry);
      }
    }
    state_.session.current_source_file = u"B.bas";
    FileScan s(ctx_, sink, kModule);
    LiteralMark(&unused, &own_file, line, u"B.bas");
    MarkModuleVariableUses(s, line);
    CandidateIndex::Settle(state_.session);
    ASSERT_EQ(Texts(unused), Texts(Unused())) << ToUtf8(line);
    ASSERT_EQ(Texts(own_file), Texts(OwnFileOnly())) << ToUtf8(line);
  }
};

Lines ModuleFile(const Lines& code) {
  Lines lines = {"Attribute VB_Name = \"Module1\"", "Option Explicit"};
  lines.insert(lines.end(), code.begin(), code.end());
  return lines;
}

TEST_F(ModuleVariablesTest, EntriesCarryNameFileReportedLineAndDeclaration) {
  Scan(ModuleFile({"Private m_a As Long  ' counter", "Public g_b As String",
                   "Dim m_c(1 To 3) As Integer", "Public Const K = 1",
                   "Private m_d As Long 'zenka", "Public s$"}));
  EXPECT_EQ((std::vector<Str>{u"m_a@Module1.bas<2>Private m_a As Long",
                              u"g_b@Module1.bas<3>Public g_b As String",
                              u"m_c@Module1.bas<4>Dim m_c(1 To 3) As Integer",
                              u"s@Module1.bas<7>Public s$"}),
            Texts(Unused()));
  EXPECT_EQ((std::vector<Str>{u"g_b@Module1.bas<3>Public g_b As String",
                              u"s@Module1.bas<7>Public s$"}),
            Texts(OwnFileOnly()));

  state_.settings.tag_jump_mode = true;
  Unused().clear();
  OwnFileOnly().clear();
  Scan(ModuleFile({"Friend m_e As Long"}));
  EXPECT_EQ((std::vector<Str>{u"m_e@Module1.bas<3>Friend m_e As Long"}),
            Texts(OwnFileOnly()));
}

TEST_F(ModuleVariablesTest, NothingIsTrackedWithoutTheCheckOrInFunctionList) {
  state_.settings.module_variable_check = false;
  Scan(ModuleFile({"Private m_a As Long"}));
  EXPECT_TRUE(Unused().empty());
  state_.settings.module_variable_check = true;
  state_.settings.function_list_mode = true;
  Scan(ModuleFile({"Private m_a As Long"}));
  EXPECT_TRUE(Unused().empty());
  state_.settings.function_list_mode = false;
  SecondPass(ModuleFile({"Private m_a As Long"}));
  EXPECT_TRUE(Unused().empty());
}

TEST_F(ModuleVariablesTest, UsesInTheOwnFile) {
  Scan(ModuleFile({"Private m_count As Long", "Public g_flag As Boolean",
                   "Private Sub P()", "    m_count = m_count + 1",
                   "    If g_flag Then Exit Sub", "End Sub"}));
  EXPECT_TRUE(Unused().empty());
  // Public but used only in its own file: left for the "scope" finding.
  EXPECT_EQ(
      (std::vector<Str>{u"g_flag@Module1.bas<3>Public g_flag As Boolean"}),
      Texts(OwnFileOnly()));
}

TEST_F(ModuleVariablesTest, ExposedClassesKeepNoPublicEntries) {
  Lines cls = {"VERSION 1.0 CLASS",
               "BEGIN",
               "  MultiUse = -1  'True",
               "END",
               "Attribute VB_Name = \"Class1\"",
               "Attribute VB_Exposed = True",
               "Option Explicit",
               "Public Name As String"};
  Scan(cls, kClass, u"Class1.cls");
  EXPECT_EQ(1u, Unused().size());
  EXPECT_TRUE(OwnFileOnly().empty());
  Unused().clear();
  cls[5] = "Attribute VB_Exposed = False";
  Scan(cls, kClass, u"Class1.cls");
  EXPECT_EQ(1u, OwnFileOnly().size());
}

TEST_F(ModuleVariablesTest, WhatCountsAsAUse) {
  const struct {
    const char* body;
    bool used;
  } cases[] = {
      {"x = count", true},
      {"x = obj.count", true},  // a member of the same name counts
      {"MsgBox \"count\"", false},
      {"x = count1", false},
      {"x = count-1", false},  // "-" is no word suffix
      {"x = -count", true},    // but a word prefix
      {"x = a,count", false},  // "," is no word prefix
      {"Print #count, x", true},
      {"x = count$", true},
      {"x = Left$(count, 1)", true},
      {"x = (count)", true},
      {"x = acount", false},
      {"x = count_2: y = count", true},
      {"x = Count", false},  // case counts
      {"s = \"a\" & count & \"b\"", true},
      {"s = \"x\" & \"a count", true},  // an unclosed literal masks nothing
  };
  for (const auto& c : cases) {
    Unused().clear();
    OwnFileOnly().clear();
    Scan(ModuleFile({"Private count As Long", "Private Sub P()",
                     std::string("    ") + c.body, "End Sub"}));
    EXPECT_EQ(c.used, Unused().empty()) << c.body;
  }
}

TEST_F(ModuleVariablesTest, OtherFilesAndTheCrossReferencePass) {
  // Declared in A, used in B analysed after it: removed from both lists in
  // the main pass.
  Scan(ModuleFile({"Public g_path As String"}), kModule, u"A.bas");
  Scan(ModuleFile({"Private Sub P()", "    g_path = \"x\"", "End Sub"}),
       kModule, u"B.bas");
  EXPECT_TRUE(Unused().empty());
  EXPECT_TRUE(OwnFileOnly().empty());

  // Used only in C analysed before D declares it: the cross-reference pass
  // removes it.
  Lines c = ModuleFile({"Private Sub P()", "    g_dir = \"x\"", "End Sub"});
  Lines d = ModuleFile({"Public g_dir As String"});
  Scan(c, kModule, u"C.bas");
  Scan(d, kModule, u"D.bas");
  EXPECT_EQ(1u, Unused().size());
  EXPECT_EQ(1u, OwnFileOnly().size());
  SecondPass(c, kModule, u"C.bas");
  SecondPass(d, kModule, u"D.bas");
  EXPECT_TRUE(Unused().empty());
  EXPECT_TRUE(OwnFileOnly().empty());
}

TEST_F(ModuleVariablesTest, MarkedAndDeclarationLinesCountOnlyInTheSecondPass) {
  Lines m = ModuleFile({"Private m_a As Long", "Private m_b As Long",
                        "Private Sub P()", "    x = m_a 'zenka",
                        "    Dim y As Long: y = m_b", "End Sub"});
  Scan(m);
  EXPECT_EQ(2u, Unused().size());
  SecondPass(m);
  EXPECT_TRUE(Unused().empty());
}

TEST_F(ModuleVariablesTest, LinesOutsideProceduresAndEndLinesNeverUse) {
  Lines m = ModuleFile({"Private m_a As Long", "Private m_b As Long",
                        "Public Const K = m_a", "Private Sub P()", "End Sub"});
  Scan(m);
  SecondPass(m);
  EXPECT_EQ(2u, Unused().size());
}

// The removal rule exactly as written, over plain lists.
void LiteralMark(std::vector<ModuleVarCandidate>* unused,
                 std::vector<ModuleVarCandidate>* own_file, const Str& line,
                 const Str& source) {
  Str s = u" " + MaskStringLiterals(line) + u" ";
  auto used = [&](const ModuleVarCandidate& entry) {
    return line.find(entry.name) != Str::npos && ContainsWord(s, entry.name);
  };
  auto file_of = [](const ModuleVarCandidate& entry) { return entry.file; };
  for (size_t i = 0; i < unused->size();) {
    if (used((*unused)[i])) {
      unused->erase(unused->begin() + i);
    } else {
      ++i;
    }
  }
  for (size_t i = 0; i < own_file->size();) {
    if (file_of((*own_file)[i]) != source && used((*own_file)[i])) {
      own_file->erase(own_file->begin() + i);
    } else {
      ++i;
    }
  }
}

// Random names (some holding boundary characters, "@", tabs, Japanese, with
// or without names ending in the placeholder's own word) declared and used
// over several files: the lists after every file equal those of the rule as
// written.
class IndexedMarkingTest : public ModuleVariablesTest,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(IndexedMarkingTest, EqualsTheRuleAsWritten) {
  const bool placeholder_names = GetParam();
  const std::vector<Str>& pieces = WordTestPieces();
  std::mt19937 random(placeholder_names ? 4 : 5);
  // The last piece makes names that end in the placeholder's word.
  const size_t name_pieces = pieces.size() - (placeholder_names ? 0 : 1);
  auto text = [&](int max_pieces) {
    Str t;
    int n = 1 + static_cast<int>(random() % max_pieces);
    for (int i = 0; i < n; ++i) t += pieces[random() % pieces.size()];
    return t;
  };
  std::vector<Str> names;
  for (int i = 0; i < 40; ++i) {
    Str name = pieces[random() % 4];
    for (int k = i % 3; k >= 0; --k) name += pieces[random() % name_pieces];
    names.push_back(name);
  }
  if (placeholder_names) names.push_back(u"ZENKARO_DUMMY");
  names.push_back(Str());

  std::vector<ModuleVarCandidate> unused, own_file;
  std::vector<std::pair<ModuleVarCandidate, bool>> others;  // entry, public
  const Str files[] = {u"A.bas", u"B.bas", u"C.bas"};
  for (int round = 0; round < 60; ++round) {
    const Str& file = files[round % 3];
    {
      MemberScan member(*this, file);
      FileScan& s = member.s;
      for (int step = 0; step < 40; ++step) {
        if (random() % 4 != 0) {
          Str line = text(12);
          if (random() % 3 == 0) line += u" " + names[random() % names.size()];
          LiteralMark(&unused, &own_file, line, file);
          MarkModuleVariableUses(s, line);
          continue;
        }
        Str text_after_scope = names[random() % names.size()] + u" As Long";
        int scope = random() % 2 ? kScopePrivate : kScopePublic;
        s.line_counter = step;
        s.current_line = u"Public " + text_after_scope;
        Str name;
        bool parses = ParseModuleVariable(text_after_scope, &name);
        if (!parses) name = text_after_scope.substr(0, 2);
        ModuleVarCandidate entry{name, file, step, s.current_line};
        if (parses) {
          TrackModuleVariable(s, text_after_scope, scope);
          unused.push_back(entry);
          if (scope != kScopePrivate) own_file.push_back(entry);
        } else {
          others.push_back({entry, scope != kScopePrivate});
        }
      }
    }
    // Entries put into the lists by others between two files: the index
    // catches up with them.
    for (const auto& [entry, is_public] : others) {
      for (auto* list : {&unused, &Unused()}) list->push_back(entry);
      if (is_public) {
        for (auto* list : {&own_file, &OwnFileOnly()}) list->push_back(entry);
      }
    }
    others.clear();
    ASSERT_EQ(unused, Unused()) << "round " << round;
    ASSERT_EQ(own_file, OwnFileOnly()) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(ModuleVariables, IndexedMarkingTest,
                         ::testing::Bool());

// Many files, each declaring names of its own (most used there, some used
// only in later files) and names declared again and again: the index drops
// the slots of names no longer live as files end, and the lists after every
// file still equal those of the rule as written.
TEST_F(ModuleVariablesTest, ManyNamesOverManyFilesAsTheRuleAsWritten) {
  std::mt19937 random(7);
  std::vector<ModuleVarCandidate> unused, own_file;
  std::vector<Str> declared;  // every name so far
  size_t from_previous = 0;   // where the names of the file before start
  for (int round = 0; round < 24; ++round) {
    const Str file = u"F" + Decimal(round) + u".bas";
    const size_t from_this = declared.size();
    {
      MemberScan member(*this, file);
      FileScan& s = member.s;
      for (int step = 0; step < 300; ++step) {
        const unsigned pick = random() % 8;
        if (pick < 3 || declared.empty()) {
          // A name of this file's own, or one of a few declared in many.
          const Str name = pick == 0
                               ? u"m_shared" + Decimal(random() % 20)
                               : u"m_" + Decimal(round) + u"_" + Decimal(step);
          const int scope = random() % 3 == 0 ? kScopePublic : kScopePrivate;
          s.line_counter = step;
          s.current_line = u"Public " + name + u" As Long";
          TrackModuleVariable(s, name + u" As Long", scope);
          const ModuleVarCandidate entry{name, file, step, s.current_line};
          unused.push_back(entry);
          if (scope != kScopePrivate) own_file.push_back(entry);
          declared.push_back(name);
          continue;
        }
        // A use of a recent name (mostly this file's), or of any name so
        // far, or of one not declared yet.
        const size_t n = declared.size();
        Str name =
            pick < 6 ? declared[n - 1 - random() % std::min<size_t>(n, 40)]
            : pick < 7
                ? declared[random() % n]
                : u"m_" + Decimal(round + 1) + u"_" + Decimal(random() % 300);
        const Str line = u"x = " + name + u" + 1";
        LiteralMark(&unused, &own_file, line, file);
        MarkModuleVariableUses(s, line);
      }
      // Most names of this file and of the one before used here, so that
      // most slots die.
      for (size_t k = from_previous; k < declared.size(); ++k) {
        if (k % 5 == 0) continue;
        const Str line = u"y = " + declared[k];
        LiteralMark(&unused, &own_file, line, file);
        MarkModuleVariableUses(s, line);
      }
      from_previous = from_this;
    }
    ASSERT_EQ(Texts(unused), Texts(Unused())) << "round " << round;
    ASSERT_EQ(Texts(own_file), Texts(OwnFileOnly())) << "round " << round;
  }
}

// Long lines of long words, the words passed over four characters at a
// time: every character between U+001F and U+0041 (each boundary character,
// the quote, digits, "@" next to letters), control characters, Japanese
// text and U+FF20 / U+2040 / U+0120 (whose low byte is that of "@" or a
// space). Each line is read against fresh lists: whether a name counts as
// used equals the rule as written.
TEST_F(ModuleVariablesTest, LongWordsAsTheRuleAsWritten) {
  std::vector<Str> pieces = {u"abcd",   u"ab",     u"表示",   u"\uFF20",
                             u"\u2040", u"\u0120", u"\u0001", u"\t",
                             u"\"\"",   u"xyzw"};
  for (char16_t c = 0x1F; c <= 0x41; ++c) pieces.push_back(Str(1, c));
  const std::vector<Str> names = {u"abcdab",   u"abcd", u"ab表示",
                                  u"xyzwabcd", u"ab1",  u"表示abcd",
                                  u"ab\uFF20"};
  std::mt19937 random(61);
  for (int round = 0; round < 4000; ++round) {
    Str line;
    const int count = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < count; ++i) {
      line += random() % 3 ? pieces[random() % 4]
                           : pieces[random() % pieces.size()];
    }
    if (random() % 2) line += u" " + names[random() % names.size()];
    ExpectMarksAsTheRuleAsWritten(names, line);
    if (HasFatalFailure()) return;
  }
}

// Lines of every length from 0 to about 200 characters, so that words and
// literals start and end at every place of the 16-character blocks and the
// 64-character words of the boundary bits (lines under 64 characters take
// their own path): literals closed, unclosed, doubled quotes and quotes
// next to names; characters that share a byte with a boundary character or
// the quote (U+FF20, U+2040, U+0120, U+FF22, U+2022, U+8022, U+8020, U+0100,
// U+00A0), full-width letters, type suffixes after names, names longer than
// 63 characters or holding a quote, and (second half) names ending in the
// placeholder's word.
// Each line is read against fresh lists: whether a name counts as used
// equals the rule as written.
TEST_F(ModuleVariablesTest, LinesOfEveryLengthAsTheRuleAsWritten) {
  const Str long_name(70, u'q');
  const std::vector<Str> pieces = {u" ",      u"  ",      u"(",
                                   u")",      u".",       u"-",
                                   u",",      u";",       u"#",
                                   u"$",      u"&",       u"@",
                                   u"!",      u"%",       u"\"",
                                   u"\"\"",   u"\"a b\"", u"=",
                                   u"+",      u"'",       u"*",
                                   u"/",      u"\t",      u"x",
                                   u"ab",     u"表示",    u"ＡＢ",
                                   u"\uFF20", u"\u2040",  u"\u0120",
                                   u"\uFF22", u"\u2022",  u"\u8022",
                                   u"\u8020", u"\u0100",  u"\u00A0",
                                   u"\u0001", u"0",       u"ZENKARO_DUMMY"};
  std::vector<Str> names = {
      u"ab",        u"x",       u"abx",    u"表示",          u"ＡＢ",
      u"a\uFF20",   u"q\u2022", long_name, long_name + u"x", u"x0",
      u"ab\u8020b", u"\"x",     u"x\"y"};
  const std::vector<Str> suffixes = {u"",  u"$", u"%", u"&", u"!", u"#",
                                     u"@", u"(", u".", u"-", u"\""};
  std::mt19937 random(88);
  for (int round = 0; round < 6000; ++round) {
    if (round == 3000) {
      names.push_back(u"abZENKARO_DUMMY");
      names.push_back(u"ZENKARO_DUMMY");
    }
    Str line;
    const size_t target = random() % 200;
    while (line.size() < target) {
      if (random() % 4 == 0) {
        line += names[random() % names.size()] +
                suffixes[random() % suffixes.size()];
      } else {
        line += pieces[random() % pieces.size()];
      }
    }
    ExpectMarksAsTheRuleAsWritten(names, line);
    if (HasFatalFailure()) return;
  }
}

// The index's filters grow with the names it holds (a member's few names
// cost a small table): however many names, before and after some are
// used and after a rebuild from the lists, no live name is ever stopped by
// a filter, and each is found in its word slot.
// A plain word is a name without the word boundary characters: every
// UTF-16 unit, alone and between letters, against the characters' list.
TEST(CandidateIndexTest, PlainWordsHoldNoBoundaryCharacter) {
  const StrView boundary = u" (#.-,;)$&@!%";
  EXPECT_FALSE(CandidateIndex::IsPlainWord(u""));
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    const char16_t unit = static_cast<char16_t>(c);
    const bool plain = boundary.find(unit) == StrView::npos;
    EXPECT_EQ(plain, CandidateIndex::IsPlainWord(Str(1, unit))) << c;
    EXPECT_EQ(plain, CandidateIndex::IsPlainWord(u"ab" + Str(1, unit) + u"c"))
        << c;
  }
}

// The hash of a word read in place in its line (one load for a short word,
// its following characters masked off) is the hash of the word alone: every
// word of random lines of every length up to 40, at the start, middle and
// end, of units that fill all 16 bits.
TEST(CandidateIndexTest, HashInTheLineIsTheHashOfTheWord) {
  std::mt19937 random(17);
  const char16_t units[] = {u'a', u'Z', u' ', u'"', 0, u'表', 0xFFFF, 0x8000};
  for (size_t length = 0; length <= 40; ++length) {
    for (int trial = 0; trial < 20; ++trial) {
      Str line;
      for (size_t i = 0; i < length; ++i) {
        line.push_back(random() % 3 == 0
                           ? static_cast<char16_t>(random())
                           : units[random() % (sizeof units / 2)]);
      }
      for (size_t begin = 0; begin < length; ++begin) {
        for (size_t end = begin + 1; end <= length && end <= begin + 12;
             ++end) {
          ASSERT_EQ(CandidateIndex::HashWordIn(line, begin, end),
                    CandidateIndex::HashWord(line.substr(begin, end - begin)))
              << "length " << length << " word " << begin << ".." << end;
        }
      }
    }
  }
  // Words that differ only in their length or in one unit's bits hash apart.
  const std::vector<Str> words = {
      u"a",   Str(1, 0), Str(2, 0), Str(3, 0), Str(4, 0), u"ab",   u"ba",
      u"abc", u"abd",    u"abcd",   u"abce",   u"abcde",  u"bbcde"};
  for (size_t i = 0; i < words.size(); ++i) {
    for (size_t k = i + 1; k < words.size(); ++k) {
      EXPECT_NE(CandidateIndex::HashWord(words[i]),
                CandidateIndex::HashWord(words[k]))
          << i << " " << k;
    }
  }
}

// The index's copy of each list's last entry is taken when a file's scan
// ends (Flush, deferred or not) and when the lists are settled: a list whose
// last entry was then replaced behind the index's back, its length kept, is
// found out and the index made again from it.
TEST(CandidateIndexTest, ALastEntryReplacedAfterAFileIsFoundOut) {
  for (const bool defer : {false, true}) {
    for (const bool settle : {false, true}) {
      CheckSession session;
      session.defer_candidate_flush = defer;
      CandidateIndex& index = CandidateIndex::Of(session);
      for (const Str name : {u"m_a", u"m_b", u"m_c"}) {
        index.Append(session, CandidateIndex::kModuleList,
                     ModuleVarCandidate{name, u"A.bas", 1, u"Dim " + name});
      }
      if (settle) {
        CandidateIndex::Settle(session);
      } else {
        CandidateIndex::Flush(session);
      }
      session.module_var_candidates.back() =
          ModuleVarCandidate{u"m_d", u"A.bas", 1, u"Dim m_d"};
      CandidateIndex& again = CandidateIndex::Of(session);
      ASSERT_EQ(&again, &index);
      EXPECT_EQ(again.live(), 3u) << defer << settle;
      EXPECT_GE(again.FindWord(u"m_d", CandidateIndex::HashWord(u"m_d")), 0)
          << defer << settle;
      EXPECT_LT(again.FindWord(u"m_c", CandidateIndex::HashWord(u"m_c")), 0)
          << defer << settle;
    }
  }
}

TEST(CandidateIndexTest, FiltersNeverStopALiveName) {
  std::mt19937 random(5);
  CheckSession session;
  CandidateIndex& index = CandidateIndex::Of(session);
  std::vector<Str> names;
  auto check = [&](const std::vector<bool>& used, const char* when) {
    for (size_t k = 0; k < names.size(); ++k) {
      if (used[k]) continue;
      const Str& name = names[k];
      const uint64_t hash = CandidateIndex::HashWord(name);
      ASSERT_TRUE(index.MayBeWordLength(name.size())) << when;
      ASSERT_TRUE(index.MayBeWord(hash)) << ToUtf8(name) << " " << when;
      ASSERT_TRUE(index.MayBeWordEnds(name)) << ToUtf8(name) << " " << when;
      ASSERT_GE(index.FindWord(name, hash), 0) << ToUtf8(name) << " " << when;
    }
  };
  const uint32_t file = index.FileId(u"B.bas");
  for (int count : {1, 5, 40, 300, 3000}) {
    while (names.size() < static_cast<size_t>(count)) {
      Str name = u"m_";
      for (size_t n = 1 + random() % 12; n > 0; --n) {
        name.push_back(static_cast<char16_t>(u'a' + random() % 26));
      }
      name += FromUtf8(std::to_string(names.size()));
      index.Append(session, CandidateIndex::kModuleList,
                   ModuleVarCandidate{name, u"A.bas", 1, u"Dim " + name});
      names.push_back(name);
    }
    check(std::vector<bool>(names.size()), "appended");
  }
  std::vector<bool> used(names.size());
  for (size_t k = 0; k < names.size(); k += 2) {
    const uint64_t hash = CandidateIndex::HashWord(names[k]);
    index.MarkUsed(index.FindWord(names[k], hash), file);
    used[k] = true;
  }
  check(used, "half used");
  CandidateIndex::Settle(session);
  // Lists changed behind the index's back: it is made again from them.
  session.module_var_candidates.resize(session.module_var_candidates.size() /
                                       3);
  CandidateIndex& rebuilt = CandidateIndex::Of(session);
  ASSERT_EQ(&rebuilt, &index);
  ASSERT_EQ(index.live(), session.module_var_candidates.size());
  for (size_t k = 0; k < names.size(); ++k) used[k] = true;
  for (const ModuleVarCandidate& c : session.module_var_candidates) {
    const size_t k =
        std::find(names.begin(), names.end(), c.name) - names.begin();
    used[k] = false;
  }
  check(used, "rebuilt");
}

}  // namespace
}  // namespace zk
