#include "run/project_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "model/messages.h"
#include "run/result_file.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

using Lines = std::vector<std::string>;

const char kNoUserWords[] =
    "ZENKARO.INIﾌｧｲﾙがない.または[USERWORD]ｾｸｼｮﾝ内に有効な行がありません.";
const char kNoControls[] =
    "ZENKARO.INIﾌｧｲﾙがない.または[CONTROL]ｾｸｼｮﾝ内に有効な行がありません.";
const Lines kListHeader = {"ZENKARO Output List", "", kNoUserWords,
                           kNoControls};

int MessageId(const Str& text) {
  for (int id = 100; id <= 110; ++id) {
    if (MessageText(id) == text) return id;
  }
  return 0;
}

// A member that draws no finding.
const Lines kCleanModule = {"Attribute VB_Name = \"m\"", "Option Explicit"};

class ProjectReaderTest : public ::testing::Test {
 protected:
  ProjectReaderTest() {
    platform.AddFolder(u"C:\\start");
    platform.SetCurrentFolder(u"C:\\start");
    // The check run takes the snapshot before the projects.
    state.settings.switches.fill(true);
  }

  // Members of the project in the order the analysis opened them.
  std::vector<std::string> OpenedMembers() {
    std::vector<std::string> out;
    for (const Str& p : platform.opened_for_read) {
      if (!EndsWith(UpperAscii(p), u".VBP")) out.push_back(ToUtf8(p));
    }
    return out;
  }

  MemoryPlatform platform;
  AppState state;
  FakeHost host{state};
  Context ctx{platform, host, state};
};

TEST_F(ProjectReaderTest, HeaderRowsFollowTheModes) {
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe"});
  static const struct {
    bool csv, function_list, tables;
    const char* result;
    Lines header;
  } cases[] = {
      {false, false, false, "C:\\p\\App.ERR", kListHeader},
      {false, false, true, "C:\\p\\App.ERR", {"ZENKARO Output List", ""}},
      {true, false, false, "C:\\p\\App.CSV", {kNoUserWords, kNoControls}},
      {true, false, true, "C:\\p\\App.CSV", {}},
      {false,
       true,
       false,
       "C:\\p\\App.CSV",
       {"\"ファイル名\",\"スコープ\",\"タイプ\",\"関数名\",\"ステップ\","
        "\"機能\""}},
  };
  for (const auto& c : cases) {
    state.csv_output = c.csv;
    state.settings.function_list_mode = c.function_list;
    state.tables.user_words.clear();
    state.tables.control_defaults.clear();
    if (c.tables) {
      state.tables.user_words.push_back({0, u"x", u"y"});
      state.tables.control_defaults.push_back({u"TextBox", u"Text"});
    }
    EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 1);  // no member: 101
    EXPECT_EQ(platform.Utf8Lines(FromUtf8(c.result)), c.header)
        << c.csv << c.function_list << c.tables;
    EXPECT_EQ(ToUtf8(state.window.result_path), c.result);
  }
}

TEST_F(ProjectReaderTest, FixedLogCollectsSections) {
  platform.AddFolder(u"C:\\log");
  platform.AddFile(u"C:\\log\\ZENKARO.ERR", {"earlier"});
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe"});
  state.window.chk_ext_option[kExtFixedLog] = 2;  // greyed counts as on
  state.fixed_log_folder = u"C:\\log\\";
  const std::string dashes(79, '-');
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 1);
  EXPECT_EQ(CheckProject(ctx, u"C:\\q\\B.vbp"), 1);  // missing project
  Lines expected = {"earlier", dashes, "CheckProject = C:\\p\\App.vbp"};
  expected.insert(expected.end(), kListHeader.begin(), kListHeader.end());
  expected.push_back(dashes);
  expected.push_back("CheckProject = C:\\q\\B.vbp");
  expected.insert(expected.end(), kListHeader.begin(), kListHeader.end());
  expected.push_back("○ﾌｧｲﾙ:C:\\q\\B.vbp をオープンできません.");
  EXPECT_EQ(platform.Utf8Lines(u"C:\\log\\ZENKARO.ERR"), expected);
  EXPECT_FALSE(platform.HasFile(u"C:\\p\\App.ERR"));
  EXPECT_EQ(state.window.result_path, u"C:\\log\\ZENKARO.ERR");
}

TEST_F(ProjectReaderTest, UnreadableProjectFile) {
  platform.AddFolder(u"C:\\p");
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 1);
  Lines expected = kListHeader;
  expected.push_back("○ﾌｧｲﾙ:C:\\p\\App.vbp をオープンできません.");
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), expected);
  EXPECT_TRUE(host.messages.empty());

  // Without its folder even the result file cannot be made: 105, no path.
  EXPECT_EQ(CheckProject(ctx, u"C:\\gone\\App.vbp"), 0);
  EXPECT_EQ(host.Utf8Messages(),
            (Lines{"ERRﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(ﾁｪｯｸ結果ﾌｧｲﾙをﾌﾟﾛｼﾞｪｸﾄﾌｫﾙﾀﾞへ生成でき"
                   "ません)"}));
}

TEST_F(ProjectReaderTest, HeaderWriteFailureIsAnOpenFailure) {
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "Module=m; m.bas"});
  platform.write_line_limit = 2;  // the disk fills up inside the header
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(MessageId(host.messages[0]), 105);
  EXPECT_TRUE(OpenedMembers().empty());
}

TEST_F(ProjectReaderTest, ProjectWithoutMembers) {
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "", "Name=\"App\""});
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 1);
  EXPECT_EQ(host.Utf8Messages(),
            (Lines{"指定されたVBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP)の内容が不正です"}));
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), kListHeader);
  EXPECT_EQ(platform.CurrentFolder(), u"C:\\start");  // folder untouched
}

TEST_F(ProjectReaderTest, MemberPathsAndKinds) {
  platform.AddFile(u"C:\\p\\App.vbp",
                   {"Type=Exe", "Reference=*\\G{00020430}#2.0#0#x.TLB#OLE",
                    "Module=basMain; basMain.bas", "Module=basX;basX.bas",
                    "Module=a; b c.bas", "form=lower.frm"});
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  EXPECT_EQ(OpenedMembers(),
            (Lines{"basMain.bas", "Module=basX;basX.bas", "b c.bas"}));

  platform.opened_for_read.clear();
  platform.AddFile(u"C:\\p\\All.vbp",
                   {"Type=Exe", "Form=D:\\lib\\f.frm", "Class=c; sub\\c.cls",
                    "UserDocument=d.dob", "UserControl=u.ctl",
                    "PropertyPage=p.pag", "Designer=x.Dsr"});
  CheckProject(ctx, u"C:\\p\\All.vbp");
  EXPECT_EQ(OpenedMembers(), (Lines{"D:\\lib\\f.frm", "sub\\c.cls", "d.dob",
                                    "u.ctl", "p.pag", "x.Dsr"}));
  EXPECT_EQ(platform.CurrentFolder(), u"C:\\p");
  EXPECT_EQ(state.session.project_folder, u"C:\\p\\");
}

TEST_F(ProjectReaderTest, MembersAreGroupedByKind) {
  platform.AddFile(u"C:\\p\\App.vbp",
                   {"Type=Exe", "Form=a.frm", "Module=m; m.bas", "Form=b.frm",
                    "Class=c; c.cls", "Module=n; n.bas"});
  CheckProject(ctx, u"C:\\p\\App.vbp");
  EXPECT_EQ(OpenedMembers(),
            (Lines{"a.frm", "b.frm", "m.bas", "n.bas", "c.cls"}));
}

TEST(GroupMembers, Orders) {
  static const struct {
    std::vector<int> kinds;
    std::vector<int> expected;  // indexes of the file order
  } cases[] = {
      {{3, 1, 3, 2, 1}, {0, 2, 1, 4, 3}},
      {{2, 1}, {0, 1}},  // two members are never grouped
      {{1, 2, 1, 2, 1}, {0, 2, 4, 1, 3}},
      {{1, 2, 3, 2}, {0, 1, 3, 2}},
      {{1, 1, 1}, {0, 1, 2}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<ProjectMember> members;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      members.push_back({Decimal(static_cast<long long>(i)), c.kinds[i]});
    }
    GroupMembers(&members);
    std::vector<int> order;
    for (const ProjectMember& m : members)
      order.push_back(std::stoi(ToUtf8(m.path)));
    EXPECT_EQ(order, c.expected) << ::testing::PrintToString(c.kinds);
  }
}

// The rule as first written: wherever a member is followed by one of
// another kind, the first later member of its own kind moves up behind it.
void GroupByMovingOneByOne(std::vector<ProjectMember>* members) {
  std::vector<ProjectMember>& m = *members;
  if (m.size() <= 2) return;
  for (size_t j = 0; j + 2 < m.size(); ++j) {
    if (m[j].kind == m[j + 1].kind) continue;
    for (size_t i = j + 2; i < m.size(); ++i) {
      if (m[i].kind != m[j].kind) continue;
      std::rotate(m.begin() + j + 1, m.begin() + i, m.begin() + i + 1);
      break;
    }
  }
}

TEST(GroupMembers, AgreesWithMovingOneByOne) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    std::vector<ProjectMember> members;
    const int count = static_cast<int>(random() % 12);
    const int kinds = 1 + static_cast<int>(random() % 7);
    for (int i = 0; i < count; ++i) {
      members.push_back({Decimal(i), 1 + static_cast<int>(random() % kinds)});
    }
    std::vector<ProjectMember> expected = members;
    GroupByMovingOneByOne(&expected);
    GroupMembers(&members);
    ASSERT_EQ(members.size(), expected.size());
    for (size_t i = 0; i < members.size(); ++i) {
      ASSERT_EQ(members[i].path, expected[i].path) << "round " << round;
      ASSERT_EQ(members[i].kind, expected[i].kind) << "round " << round;
    }
  }
}

// The rule as first written: a public entry is also unused when the keys
// of the unused entries (name, file, declaration line and line number,
// joined by U+0000) hold its key.
std::vector<char> AlsoUnusedByKeys(
    const std::vector<ModuleVarCandidate>& modules,
    const std::vector<ModuleVarCandidate>& publics) {
  auto key = [](const ModuleVarCandidate& c) {
    return c.name.str() + u'\0' + c.file.str() + u'\0' + c.declaration.str() +
           u'\0' + Decimal(c.line);
  };
  std::vector<Str> keys;
  for (const ModuleVarCandidate& c : modules) keys.push_back(key(c));
  std::vector<char> out;
  for (const ModuleVarCandidate& c : publics) {
    out.push_back(std::find(keys.begin(), keys.end(), key(c)) != keys.end());
  }
  return out;
}

// Random entries of few distinct parts, some holding U+0000, the physical
// line (no part of the key) drawn apart; among the public ones copies of
// unused ones and entries of the same key split at other U+0000 (equal
// keys, other parts).
TEST(AlsoUnused, AgreesWithTheKeys) {
  const std::vector<Str> texts = {
      Str(),         Str(u"a"),       Str(u"b"),      Str(u"a\0b", 3),
      Str(u"\0", 1), Str(u"b\0a", 3), Str(u"a\0", 2), Str(u"\0b", 2)};
  std::mt19937 random(23);
  auto entry = [&]() {
    ModuleVarCandidate c;
    c.name = texts[random() % 3 == 0 ? random() % texts.size() : random() % 3];
    c.file = texts[random() % 3 == 0 ? random() % texts.size() : random() % 3];
    c.declaration =
        texts[random() % 3 == 0 ? random() % texts.size() : random() % 3];
    c.line = static_cast<int>(random() % 3);
    c.physical_line = static_cast<int>(random() % 3);
    return c;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<ModuleVarCandidate> modules, publics;
    for (int k = static_cast<int>(random() % 8); k > 0; --k) {
      modules.push_back(entry());
    }
    for (int k = static_cast<int>(random() % 8); k > 0; --k) {
      if (modules.empty() || random() % 3 == 0) {
        publics.push_back(entry());
        continue;
      }
      ModuleVarCandidate c = modules[random() % modules.size()];
      if (random() % 2 == 0) {
        // Split name, file and declaration line at two other U+0000.
        const Str joined =
            c.name.str() + u'\0' + c.file.str() + u'\0' + c.declaration.str();
        std::vector<size_t> nuls;
        for (size_t i = 0; i < joined.size(); ++i) {
          if (joined[i] == u'\0') nuls.push_back(i);
        }
        size_t a = nuls[random() % nuls.size()];
        size_t b = nuls[random() % nuls.size()];
        if (a > b) std::swap(a, b);
        if (a != b) {
          c.name = joined.substr(0, a);
          c.file = joined.substr(a + 1, b - a - 1);
          c.declaration = joined.substr(b + 1);
        }
      }
      publics.push_back(c);
    }
    ASSERT_EQ(AlsoUnused(modules, publics), AlsoUnusedByKeys(modules, publics))
        << "round " << round;
  }
}

TEST_F(ProjectReaderTest, StartupSubMain) {
  static const struct {
    std::vector<std::string> lines;
    bool sub_main;
  } cases[] = {
      {{"Type=Exe", "Startup=\"Sub Main\"", "Module=m; m.bas"}, true},
      {{"Type=Exe", "Startup=\"Form1\"", "Module=m; m.bas"}, false},
      {{"Type=Exe", "Startup=\"sub main\"", "Module=m; m.bas"}, false},
      {{"Type=Exe", "Startup=Sub Main", "Module=m; m.bas"}, false},
      // "Type=" starts the project's state afresh.
      {{"Startup=\"Sub Main\"", "Type=Exe", "Module=m; m.bas"}, false},
      {{"Startup=\"Sub Main\"", "Module=m; m.bas"}, true},
  };
  platform.AddFile(u"C:\\p\\m.bas", kCleanModule);
  for (const auto& c : cases) {
    platform.AddFile(u"C:\\p\\App.vbp", c.lines);
    state.session.startup_is_sub_main = !c.sub_main;
    CheckProject(ctx, u"C:\\p\\App.vbp");
    EXPECT_EQ(state.session.startup_is_sub_main, c.sub_main) << c.lines[0];
  }
}

TEST_F(ProjectReaderTest, ModuleVariableCheckIsTakenPerProject) {
  platform.AddFile(u"C:\\p\\m.bas", kCleanModule);
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "Module=m; m.bas"});
  for (int box : {0, 1, 2}) {
    state.window.chk_ext_option[kExtModuleVariables] = box;
    CheckProject(ctx, u"C:\\p\\App.vbp");
    EXPECT_EQ(state.settings.module_variable_check, box != 0) << box;
  }
  // Also without a "Type=" line.
  platform.AddFile(u"C:\\p\\App.vbp", {"Module=m; m.bas"});
  CheckProject(ctx, u"C:\\p\\App.vbp");
  EXPECT_TRUE(state.settings.module_variable_check);
  EXPECT_EQ(state.window.result_path, u"C:\\p\\App.ERR");
}

TEST_F(ProjectReaderTest, FolderCannotBeMadeCurrent) {
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "Module=m; m.bas"});
  platform.fail_set_current_folder = true;
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  EXPECT_EQ(host.Utf8Messages(),
            (Lines{"ﾌﾟﾛｼﾞｪｸﾄのﾌｫﾙﾀﾞへｶﾚﾝﾄﾌｫﾙﾀﾞを移せません."}));
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), kListHeader);
  EXPECT_TRUE(OpenedMembers().empty());
}

TEST_F(ProjectReaderTest, StopAtTheProjectsYield) {
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "Module=m; m.bas"});
  host.cancel_at_yield = 1;
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  EXPECT_EQ(host.yields, 1);
  EXPECT_EQ(state.window.vbp_label, u"App.vbp");
  EXPECT_TRUE(state.window.phase_text.empty());
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), kListHeader);
  EXPECT_TRUE(OpenedMembers().empty());

  // Later projects of the run stop at the same step.
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), kListHeader);
}

TEST_F(ProjectReaderTest, StopDuringTheMembersWritesNoReport) {
  // mUnused is collected, then the stop comes among the comment lines: its
  // uses were never looked for, so it is not reported.
  Lines module = {"Attribute VB_Name = \"m\"", "Option Explicit",
                  "Private mUnused As Long"};
  for (int i = 0; i < 20; ++i) module.push_back("' comment");
  platform.AddFile(u"C:\\p\\m.bas", module);
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "Module=m; m.bas"});
  state.window.chk_ext_option[kExtModuleVariables] = 1;
  host.cancel_at_yield = 12;
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), kListHeader);
  EXPECT_EQ(OpenedMembers(), Lines{"m.bas"});  // no second pass

  // Without the stop the variable is reported.
  host.cancel_at_yield = 0;
  state.session.cancel_requested = false;
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 1);
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR").size(), 6u);
}

TEST_F(ProjectReaderTest, StopDuringTheMembersOpensNoLaterMember) {
  // The stop comes inside a.bas: the later members are neither opened nor
  // shown (no 107 for the missing b.bas), and nothing more is written.
  Lines module = kCleanModule;
  for (int i = 0; i < 5; ++i) module.push_back("' comment");
  platform.AddFile(u"C:\\p\\a.bas", module);
  platform.AddFile(u"C:\\p\\c.bas", module);
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "Module=a; a.bas",
                                       "Module=b; b.bas", "Module=c; c.bas"});
  host.cancel_at_yield = 4;  // the project's, a.bas' own, then two lines
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  EXPECT_EQ(OpenedMembers(), (Lines{"a.bas"}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.yields, 4);
  EXPECT_EQ(state.window.phase_text, u"a.bas");
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), kListHeader);
}

TEST_F(ProjectReaderTest, StopDuringTheCrossReferencePassOpensNoLaterMember) {
  Lines module = {"Attribute VB_Name = \"m\"", "Option Explicit",
                  "Private mUnused As Long"};
  platform.AddFile(u"C:\\p\\a.bas", module);
  platform.AddFile(u"C:\\p\\b.bas", module);
  platform.AddFile(u"C:\\p\\App.vbp",
                   {"Type=Exe", "Module=a; a.bas", "Module=b; b.bas"});
  // The yields of the first pass alone.
  state.window.chk_ext_option[kExtModuleVariables] = 0;
  CheckProject(ctx, u"C:\\p\\App.vbp");
  const int first_pass = host.yields;
  platform.opened_for_read.clear();

  // The pass works from what the first one kept of each member: it opens
  // none again and yields once for each; a stop at a.bas' leaves b.bas
  // unseen.
  state.window.chk_ext_option[kExtModuleVariables] = 1;
  host.yields = 0;
  host.cancel_at_yield = first_pass + 1;
  EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 0);
  EXPECT_EQ(OpenedMembers(), (Lines{"a.bas", "b.bas"}));
  EXPECT_EQ(host.yields, first_pass + 1);
  EXPECT_EQ(state.window.phase_text, u"a.bas");
  EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.ERR"), kListHeader);  // no report
}

// The cross-reference pass works from the words the first pass kept of each
// member, unless a name still unused is one they cannot tell (no plain word,
// or ending in the word that masking puts for a literal): then it reads the
// members again.
TEST_F(ProjectReaderTest, TheCrossReferencePassReadsAgainOnlyWhenItMust) {
  const struct {
    const char* declaration;
    Lines opened;
  } cases[] = {
      {"Private mUnused As Long", {"a.bas", "b.bas"}},
      {"Private m.x As Long", {"a.bas", "b.bas", "a.bas", "b.bas"}},
      {"Private mZENKARO_DUMMY As Long", {"a.bas", "b.bas", "a.bas", "b.bas"}},
  };
  for (const auto& c : cases) {
    Lines module = {"Attribute VB_Name = \"m\"", "Option Explicit",
                    c.declaration};
    platform.AddFile(u"C:\\p\\a.bas", module);
    platform.AddFile(u"C:\\p\\b.bas", module);
    platform.AddFile(u"C:\\p\\App.vbp",
                     {"Type=Exe", "Module=a; a.bas", "Module=b; b.bas"});
    state.window.chk_ext_option[kExtModuleVariables] = 1;
    platform.opened_for_read.clear();
    EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 2) << c.declaration;
    EXPECT_EQ(OpenedMembers(), c.opened) << c.declaration;
  }
}

TEST_F(ProjectReaderTest, StatusTextsWhileReading) {
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe"});
  int repaints = host.repaints;
  CheckProject(ctx, u"C:\\p\\App.vbp");
  EXPECT_EQ(state.window.vbp_label, u"App.vbp");
  EXPECT_EQ(ToUtf8(state.window.phase_text), "VBPファイル解析中");
  EXPECT_EQ(host.repaints, repaints + 1);
  EXPECT_EQ(host.yields, 1);
}

TEST_F(ProjectReaderTest, FailuresAfterTheHeaderEndTheCall) {
  // The project file fails part-way.
  platform.AddFile(u"C:\\p\\App.vbp", {"Type=Exe", "Module=m; m.bas"});
  platform.fail_read_after_lines[u"C:\\p\\App.vbp"] = 1;
  EXPECT_THROW(CheckProject(ctx, u"C:\\p\\App.vbp"), std::exception);
  EXPECT_TRUE(OpenedMembers().empty());
  EXPECT_FALSE(platform.HasFile(u"C:\\p\\App.ERR"));  // given up
  EXPECT_TRUE(state.outcome.incomplete_files.empty());
  EXPECT_TRUE(state.outcome.result_files.empty());

  // The disk fills up while the missing-project line is written: message
  // 105, the project fails and its result file is not put in place.
  platform.fail_read_after_lines.clear();
  platform.AddFolder(u"C:\\q");
  platform.write_line_limit = platform.lines_written() + 4;  // the header
  EXPECT_EQ(CheckProject(ctx, u"C:\\q\\App.vbp"), 0);
  EXPECT_EQ(host.messages, std::vector<Str>{MessageText(105)});
  EXPECT_FALSE(platform.HasFile(u"C:\\q\\App.ERR"));
  EXPECT_FALSE(platform.VersionLeft());
  EXPECT_TRUE(state.outcome.incomplete_files.empty());  // nothing part-written
  EXPECT_TRUE(state.outcome.result_files.empty());
  EXPECT_EQ(state.outcome.failed_projects.back(), u"C:\\q\\App.vbp");
}

// The module-level variable findings name the member and line where the
// variable was declared, whatever characters the member's file name holds.
// Members with findings of several kinds (each lighting its mark, most
// more than once) and a report of module-level variables long enough for
// the threads that put its lines together: with several jobs the window's
// marks and the result file are those of one job.
TEST_F(ProjectReaderTest, SeveralJobsLightTheMarksOfOneJob) {
  Lines project = {"Type=Exe"};
  for (int m = 0; m < 6; ++m) {
    const std::string name = "m" + std::to_string(m);
    Lines module = {"Attribute VB_Name = \"" + name + "\""};
    if (m % 2 == 0) module.push_back("Option Explicit");
    for (int v = 0; v < 12; ++v) {
      module.push_back("Public g" + name + "_" + std::to_string(v) +
                       " As Long");
    }
    for (int p = 0; p < 3; ++p) {
      module.push_back("Sub P" + std::to_string(p) + "(a)");
      if (m % 3 == 0) module.push_back("    x = Left(\"ab\", 1)");
      module.push_back("End Sub");
    }
    platform.AddFile(u"C:\\p\\" + FromUtf8(name) + u".bas", module);
    project.push_back("Module=" + name + "; " + name + ".bas");
  }
  platform.AddFile(u"C:\\p\\App.vbp", project);
  state.window.chk_ext_option[kExtModuleVariables] = 1;
  std::vector<std::array<bool, 15>> marks;
  std::vector<Lines> results;
  for (int jobs : {1, 3}) {
    state.jobs = jobs;
    state.window.marks_visible.fill(false);
    const int count = CheckProject(ctx, u"C:\\p\\App.vbp");
    EXPECT_GT(count, 72) << jobs;
    marks.emplace_back();
    std::copy(state.window.marks_visible.begin(),
              state.window.marks_visible.end(), marks.back().begin());
    results.push_back(platform.Utf8Lines(u"C:\\p\\App.ERR"));
  }
  EXPECT_EQ(marks[1], marks[0]);
  EXPECT_EQ(results[1], results[0]);
  EXPECT_GT(std::count(marks[0].begin(), marks[0].end(), true), 3);
}

TEST_F(ProjectReaderTest, ModuleVariableFindingsKeepOddFileNames) {
  state.csv_output = true;
  state.tables.user_words.push_back({0, u"zzz", u"m"});
  state.tables.control_defaults.push_back({u"TextBox", u"Text"});
  for (const char16_t* member : {u"a<1>@b.bas", u"x@y.bas", u"p>q<r.bas"}) {
    platform.AddFile(
        u"C:\\p\\App.vbp",
        {"Type=Exe", "Module=M1; " + ToUtf8(member), "Module=M2; other.bas"});
    platform.AddFile(Str(u"C:\\p\\") + member,
                     {"Attribute VB_Name = \"M1\"", "Option Explicit",
                      "Private m_unused As Long", "Public g_here As Long",
                      "Private Sub Touch()", "    g_here = 1", "End Sub"});
    platform.AddFile(u"C:\\p\\other.bas", kCleanModule);
    state.settings.switches.fill(false);
    EXPECT_EQ(CheckProject(ctx, u"C:\\p\\App.vbp"), 2) << ToUtf8(member);
    const std::string file = ToUtf8(member);
    EXPECT_EQ(platform.Utf8Lines(u"C:\\p\\App.CSV"),
              (Lines{"ﾓｼﾞｭｰﾙ変数,ﾓｼﾞｭｰﾙﾚﾍﾞﾙ変数 m_unused は未使用変数です.," +
                         file + ",2,,,,,,",
                     "ﾓｼﾞｭｰﾙ変数,ﾓｼﾞｭｰﾙﾚﾍﾞﾙ変数 g_here はPublicですが"
                     "Private使用です.," +
                         file + ",3,,,,,,"}))
        << file;
  }
}

}  // namespace
}  // namespace zk
