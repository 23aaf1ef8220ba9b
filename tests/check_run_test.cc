/*
 * Drives the start button's handler against an in-memory file system and a fake host, and checks
 * what a run leaves behind. A test adds files and sets the window's boxes, calls Run, then reads
 * the window state, the messages, the result files and the projects opened. All runs within one
 * test share the same state, so a later run sees what an earlier one left unless the test resets
 * it. Many projects named here do not exist; in an existing folder such a project counts one
 * error, which gives the totals a known value.
 */
#include "run/check_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

using Lines = std::vector<std::string>;

const char kMessage100[] =
    "VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)を絶対ﾊﾟｽ名で指定してください.";

class CheckRunTest : public ::testing::Test {
 protected:
  // The current folder differs from the project folder C:\x, so a run that does not return to it
  // shows. A folder not added here, such as C:\gone, can take no result file.
  CheckRunTest() {
    platform.AddFolder(u"C:\\start");
    platform.SetCurrentFolder(u"C:\\start");
    platform.AddFolder(u"C:\\log");
    platform.AddFolder(u"C:\\x");
    state.fixed_log_folder = u"C:\\log\\";
  }

  void Run(const Str& name) {
    state.window.project_name = name;
    cmdStart_Click(ctx);
  }

  // Project files the run opened, in order.
  Lines OpenedProjects() {
    Lines out;
    // The list holds attempts to open, so a project that does not exist appears too. Case is
    // ignored only when testing the extension; the name comes back as it was spelled.
    for (const Str& p : platform.opened_for_read) {
      if (EndsWith(UpperAscii(p), u".VBP")) out.push_back(ToUtf8(p));
    }
    return out;
  }

  // Members are built in the order declared: host needs state, and ctx needs all three, so ctx
  // must stay last.
  MemoryPlatform platform;
  AppState state;
  FakeHost host{state};
  Context ctx{platform, host, state};
};

TEST_F(CheckRunTest, UnusableNamesGetMessage100) {
  platform.AddFile(u"C:\\x\\g.vbg", {"VBGROUP 5.0"});  // header only
  platform.AddFile(u"C:\\x\\bad.vbg", {"VBGROUP 5.0", "Project=a.vbp"});
  platform.fail_read_after_lines[u"C:\\x\\bad.vbg"] = 1;
  static const char16_t* names[] = {
      u"C:\\a.v",          // 6 characters
      u"C:\\a.vb",         // 7 characters, wrong extension
      u"project.vbp",      // no backslash
      u"C:\\x\\a.txt",     // wrong extension
      u"C:\\x\\g.vbg",     // no project line
      u"C:\\x\\none.vbg",  // cannot be opened
      u"C:\\x\\bad.vbg",   // fails while read
      u"   ",
  };
  for (const char16_t* name : names) {
    host.messages.clear();
    state.window.phase_text = u"before";
    // Cleared for each name, so that the list compared below has one entry. A refused name is
    // still remembered, trimmed.
    state.window.recent_projects.clear();
    Run(name);
    EXPECT_EQ(host.Utf8Messages(), Lines{kMessage100}) << ToUtf8(name);
    EXPECT_EQ(state.window.phase_text, u"before") << ToUtf8(name);
    EXPECT_EQ(state.window.recent_projects, std::vector<Str>{Trim(name)});
    EXPECT_FALSE(state.window.show_button_visible);
    EXPECT_FALSE(state.window.running);
  }
  EXPECT_TRUE(OpenedProjects().empty());
  EXPECT_TRUE(platform.removed.empty());  // the old fixed log stays
}

TEST_F(CheckRunTest, ProjectExtensionInAnyCase) {
  for (const char16_t* name : {u"C:\\x\\app.Vbp", u"C:\\x\\APP.VBP"}) {
    host.messages.clear();
    Run(name);
    EXPECT_TRUE(host.messages.empty()) << ToUtf8(name);
    // A missing project counts 1 (its error line).
    EXPECT_EQ(ToUtf8(state.window.phase_text), "エラー数 = 1");
    EXPECT_TRUE(state.window.show_button_visible);
  }
  EXPECT_EQ(OpenedProjects(), (Lines{"C:\\x\\app.Vbp", "C:\\x\\APP.VBP"}));
}

TEST_F(CheckRunTest, GroupFileLines) {
  platform.AddFile(u"C:\\grp\\all.vbg",
                   {"VBGROUP 5.0", "Project=sub\\a.vbp", "Project=D:\\b.vbp",
                    "StartupProject=\\\\srv\\c.vbp", "Project=..\\d.vbp",
                    "x.vbp", "Project=.vbp", "Project=e.VBP",
                    "C:\\whole\\f.vbp", "Project=g.vbp.bak"});
  // With the fixed log every project gets as far as opening its file.
  state.window.chk_ext_option[kExtFixedLog] = 1;
  Run(u"C:\\grp\\all.vbg");
  EXPECT_EQ(OpenedProjects(), (Lines{"C:\\grp\\sub\\a.vbp", "D:\\b.vbp",
                                     "\\\\srv\\c.vbp", "C:\\grp\\..\\d.vbp",
                                     "C:\\grp\\e.VBP", "C:\\whole\\f.vbp"}));
}

TEST_F(CheckRunTest, TotalAndShowButton) {
  platform.AddFolder(u"C:\\y");
  platform.AddFile(u"C:\\x\\two.vbg",
                   {"VBGROUP 5.0", "Project=a1.vbp", "Project=..\\y\\a2.vbp"});
  // Without the fixed log each of the two projects writes its own result file, and the button
  // stays hidden. With the box checked or greyed (1 or 2) both write to one log and the button
  // appears. Function-list mode shows the number of functions instead of errors.
  static const struct {
    const char16_t* name;
    int fixed_log;
    int function_list;
    const char* phase;
    bool shown;
  } cases[] = {
      {u"C:\\x\\a.vbp", 0, 0, "エラー数 = 1", true},
      {u"C:\\x\\two.vbg", 0, 0, "エラー数 = 2", false},  // two result files
      {u"C:\\x\\two.vbg", 1, 0, "エラー数 = 2", true},
      {u"C:\\x\\two.vbg", 2, 0, "エラー数 = 2", true},
      {u"C:\\gone\\a.vbp", 0, 0, "エラー数 = 0", false},  // 105: nothing
      {u"C:\\gone\\a.vbp", 0, 1, "関数の数 = 0", true},
      {u"C:\\gone\\a.vbp", 0, 2, "関数の数 = 0", true},
  };
  for (const auto& c : cases) {
    state.window.chk_ext_option[kExtFixedLog] = c.fixed_log;
    state.window.chk_option[15] = c.function_list;
    Run(c.name);
    EXPECT_EQ(ToUtf8(state.window.phase_text), c.phase) << ToUtf8(c.name);
    EXPECT_EQ(state.window.show_button_visible, c.shown)
        << ToUtf8(c.name) << c.fixed_log << c.function_list;
  }
}

TEST_F(CheckRunTest, SnapshotOfTheSwitches) {
  // Boxes 0 to 12 become the switches, with 1 and 2 both giving true. Box 13 works in reverse,
  // checked giving compare mode 0; box 14 sets the tag-jump mode and box 15 the function list.
  state.window.chk_option = {0, 1, 2, 1, 0, 1, 0, 2, 1, 1, 0, 1, 1, 2, 1, 0};
  Run(u"C:\\x\\a.vbp");
  const std::array<bool, 13> on = {false, true, true, true,  false, true, false,
                                   true,  true, true, false, true,  true};
  EXPECT_EQ(state.settings.switches, on);
  EXPECT_FALSE(state.settings.function_list_mode);
  EXPECT_EQ(state.settings.compare_mode, 0);  // greyed counts as checked
  EXPECT_TRUE(state.settings.tag_jump_mode);

  // Function-list mode: the checks are off; case and line numbering keep
  // the last run's values.
  state.window.chk_option[13] = 0;
  state.window.chk_option[14] = 0;
  state.window.chk_option[15] = 1;
  Run(u"C:\\x\\a.vbp");
  EXPECT_TRUE(state.settings.function_list_mode);
  EXPECT_EQ(state.settings.switches, (std::array<bool, 13>{}));
  EXPECT_EQ(state.settings.compare_mode, 0);
  EXPECT_TRUE(state.settings.tag_jump_mode);
  EXPECT_TRUE(platform.HasFile(u"C:\\x\\a.CSV"));

  // Boxes 13 and 14 were cleared before the second run; only now, with the function list off, do
  // they take effect.
  state.window.chk_option[15] = 0;
  Run(u"C:\\x\\a.vbp");
  EXPECT_EQ(state.settings.compare_mode, 1);
  EXPECT_FALSE(state.settings.tag_jump_mode);
}

TEST_F(CheckRunTest, OldFixedLogIsDeletedOnEveryRun) {
  // The output form picks the file: with csv_output or function-list mode ZENKARO.CSV is deleted,
  // otherwise ZENKARO.ERR, and the other one stays.
  static const struct {
    const char16_t* folder;
    bool csv;
    int function_list;
    const char16_t* deleted;
    const char16_t* kept;
  } cases[] = {
      {u"C:\\log\\", false, 0, u"C:\\log\\ZENKARO.ERR",
       u"C:\\log\\ZENKARO.CSV"},
      {u"C:\\log\\", true, 0, u"C:\\log\\ZENKARO.CSV", u"C:\\log\\ZENKARO.ERR"},
      {u"C:\\log\\", false, 1, u"C:\\log\\ZENKARO.CSV",
       u"C:\\log\\ZENKARO.ERR"},
      // An empty folder is the current folder.
      {u"", false, 0, u"C:\\start\\ZENKARO.ERR", u"C:\\log\\ZENKARO.ERR"},
  };
  for (const auto& c : cases) {
    // All three files are put back before each case, since the run before deleted one of them.
    for (const char16_t* f : {u"C:\\log\\ZENKARO.ERR", u"C:\\log\\ZENKARO.CSV",
                              u"C:\\start\\ZENKARO.ERR"}) {
      platform.AddFile(f, {"old"});
    }
    state.fixed_log_folder = c.folder;
    state.csv_output = c.csv;
    state.window.chk_option[15] = c.function_list;
    Run(u"C:\\x\\a.vbp");  // the fixed log box is unchecked
    EXPECT_FALSE(platform.HasFile(c.deleted)) << ToUtf8(c.deleted);
    EXPECT_TRUE(platform.HasFile(c.kept)) << ToUtf8(c.kept);
  }
}

TEST_F(CheckRunTest, FixedLogOfAGroupRun) {
  platform.AddFile(u"C:\\log\\ZENKARO.ERR", {"last run"});
  platform.AddFile(u"C:\\x\\two.vbg",
                   {"VBGROUP 5.0", "Project=a1.vbp", "Project=a2.vbp"});
  state.window.chk_ext_option[kExtFixedLog] = 1;
  Run(u"C:\\x\\two.vbg");
  // Each project writes seven lines here, so the second block starts at index 7. The old "last
  // run" line is gone but a1's block survives, so the log is deleted once per run and not once per
  // project.
  Lines log = platform.Utf8Lines(u"C:\\log\\ZENKARO.ERR");
  ASSERT_EQ(log.size(), 14u);
  EXPECT_EQ(log[0], std::string(79, '-'));
  EXPECT_EQ(log[1], "CheckProject = C:\\x\\a1.vbp");
  EXPECT_EQ(log[7], std::string(79, '-'));
  EXPECT_EQ(log[8], "CheckProject = C:\\x\\a2.vbp");
  EXPECT_EQ(state.window.result_path, u"C:\\log\\ZENKARO.ERR");
}

TEST_F(CheckRunTest, NameIsTrimmedAndRemembered) {
  Run(u"  C:\\x\\a.vbp  ");
  EXPECT_EQ(state.window.project_name, u"C:\\x\\a.vbp");
  ASSERT_FALSE(state.window.recent_projects.empty());
  EXPECT_EQ(state.window.recent_projects[0], u"C:\\x\\a.vbp");
  EXPECT_EQ(OpenedProjects(), (Lines{"C:\\x\\a.vbp"}));
}

TEST_F(CheckRunTest, WindowStateAroundTheRun) {
  platform.AddFile(u"C:\\x\\a.vbp", {"Type=Exe", "Module=m; m.bas"});
  platform.AddFile(u"C:\\x\\m.bas",
                   {"Attribute VB_Name = \"m\"", "Option Explicit"});
  state.window.marks_visible[3] = true;
  state.window.chk_option[15] = 1;
  state.window.chk_option_enabled.fill(true);
  platform.folders_set.clear();
  Run(u"C:\\x\\a.vbp");
  EXPECT_EQ(host.focus_moves, 1);
  EXPECT_FALSE(state.window.marks_visible[3]);
  EXPECT_FALSE(state.window.running);
  EXPECT_EQ(ToUtf8(state.window.cancel_caption), "終了");
  EXPECT_EQ(host.beeps, 1);  // the end of the run
  // The current folder is put back after the project's folder was entered.
  EXPECT_EQ(platform.folders_set, (std::vector<Str>{u"C:\\x\\", u"C:\\start"}));
  EXPECT_EQ(platform.CurrentFolder(), u"C:\\start");
  // Function-list mode: the interlocks disable the checks again.
  for (int k = 0; k <= 14; ++k)
    EXPECT_FALSE(state.window.chk_option_enabled[k]);
  EXPECT_FALSE(state.window.chk_ext_option_enabled[kExtModuleVariables]);
  // Box 15 stays enabled, or the user could not leave function-list mode.
  EXPECT_TRUE(state.window.chk_option_enabled[15]);

  state.window.chk_ext_option[kExtSilent] = 1;
  state.window.chk_option[15] = 0;
  Run(u"C:\\x\\a.vbp");
  // The count still stands at 1 from the first run, so the silent run added no beep.
  EXPECT_EQ(host.beeps, 1);
  for (int k = 0; k <= 12; ++k) EXPECT_TRUE(state.window.chk_option_enabled[k]);
}

// A read error ends only the project it happens in. a1 fails after its first line and adds 0; the
// run goes on to a2, which does not exist and adds 1.
TEST_F(CheckRunTest, FailingProjectAddsNothing) {
  platform.AddFile(u"C:\\x\\a1.vbp", {"Type=Exe", "Module=m; m.bas"});
  platform.fail_read_after_lines[u"C:\\x\\a1.vbp"] = 1;
  platform.AddFile(u"C:\\x\\two.vbg",
                   {"VBGROUP 5.0", "Project=a1.vbp", "Project=a2.vbp"});
  Run(u"C:\\x\\two.vbg");
  EXPECT_EQ(ToUtf8(state.window.phase_text), "エラー数 = 1");  // a2 only
  EXPECT_EQ(OpenedProjects(), (Lines{"C:\\x\\a1.vbp", "C:\\x\\a2.vbp"}));
}

TEST_F(CheckRunTest, StopEndsEveryLaterProject) {
  platform.AddFile(u"C:\\x\\a1.vbp", {"Type=Exe", "Module=m; m.bas"});
  platform.AddFile(u"C:\\x\\a2.vbp", {"Type=Exe", "Module=m; m.bas"});
  platform.AddFile(u"C:\\x\\two.vbg",
                   {"VBGROUP 5.0", "Project=a1.vbp", "Project=a2.vbp"});
  // The stop request stays set after a1, so a2 is still started and writes its header, but only
  // one more yield follows. Clearing the flag between projects would let a2 run in full; it may be
  // cleared only when the whole run is over.
  host.cancel_at_yield = 1;
  Run(u"C:\\x\\two.vbg");
  EXPECT_EQ(host.yields, 2);
  EXPECT_EQ(ToUtf8(state.window.phase_text), "エラー数 = 0");
  EXPECT_EQ(platform.Utf8Lines(u"C:\\x\\a2.ERR").size(), 4u);  // header only
  EXPECT_FALSE(state.session.cancel_requested);  // cleared by the idle state
}

}  // namespace
}  // namespace zk
