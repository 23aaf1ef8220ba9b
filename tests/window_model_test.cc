/*
 * Drives the window's rules without a real window: a test builds an AppState, wraps it in a
 * FakeHost, sends clicks and calls through the host, and then reads the outcome back from that
 * same AppState. The state lives on between steps, so many tests depend on their order and set
 * flags again before the next check. The folder tests call ChooseFixedFolder directly, with a
 * MemoryPlatform supplying the folders and environment variables.
 */
#include "ui/window_model.h"

#include <gtest/gtest.h>

#include "settings/fixed_folder.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

// The enabled states of chkOption(0..15) and chkExtOption(0) as a text of
// "1"/"0", 17 characters.
std::string EnabledMap(const WindowState& w) {
  std::string s;
  for (bool e : w.chk_option_enabled) s += e ? '1' : '0';
  s += w.chk_ext_option_enabled[kExtModuleVariables] ? '1' : '0';
  return s;
}

// Each row starts from a fresh state and names only the boxes it clicks. In the expected text the
// position is the chkOption index: "11111111111110111" has its single 0 at position 13, so only
// box 13 is disabled, while position 16 stands for the ext box.
TEST(WindowModel, InterlocksFollowFunctionListAndCaseSwitches) {
  // Values are set through the window operation, so each change runs the
  // click handling as a user's click would.
  static const struct {
    const char* name;
    // Applied in the order written, and the order matters: clicking 15 after 5 and 12 works out
    // box 13 anew, whereas a click of 6 after 15 enables 13 even though its neighbours stay
    // disabled.
    std::vector<std::pair<int, int>> sets;  // chkOption index, value
    const char* enabled;                    // 0..15, then ext 0
  } cases[] = {
      {"design values", {}, "11111111111111111"},
      {"function list on", {{15, 1}}, "00000000000000010"},
      {"function list greyed counts as checked",
       {{15, 2}},
       "00000000000000010"},
      {"function list off again", {{15, 1}, {15, 0}}, "11111111111111111"},
      {"5, 6 and 12 all off", {{5, 0}, {12, 0}}, "11111111111110111"},
      {"one of them back on", {{5, 0}, {12, 0}, {6, 1}}, "11111111111111111"},
      {"greyed 12 counts", {{5, 0}, {12, 2}}, "11111111111111111"},
      {"function list off re-applies the rule for 13",
       {{5, 0}, {12, 0}, {15, 1}, {15, 0}},
       "11111111111110111"},
      {"a click of 6 decides 13 alone, also under function list",
       {{15, 1}, {5, 0}, {12, 0}, {6, 1}},
       "00000000000001010"},
      {"other boxes change nothing",
       {{0, 0}, {13, 1}, {14, 1}},
       "11111111111111111"},
  };
  for (const auto& c : cases) {
    AppState state;
    FakeHost host(state);
    for (auto [index, value] : c.sets) host.SetOption(index, value);
    EXPECT_EQ(EnabledMap(state.window), c.enabled) << c.name;
  }
}

TEST(WindowModel, DisablingNeverChangesValues) {
  AppState state;
  FakeHost host(state);
  auto before = state.window.chk_option;
  host.SetOption(15, 1);
  // The click itself changes box 15, so the copy gets that one value too; the comparison then
  // shows that the other boxes kept theirs while being disabled.
  before[15] = 1;
  EXPECT_EQ(state.window.chk_option, before);
  EXPECT_EQ(state.window.chk_ext_option[kExtModuleVariables], 1);
}

TEST(WindowModel, EndOfRunRestoresInterlocksAfterIdle) {
  AppState state;
  FakeHost host(state);
  host.SetOption(15, 1);
  host.SetIdleState(false);
  host.SetIdleState(true);  // enables everything
  EXPECT_EQ(EnabledMap(state.window), "11111111111111111");
  // Going idle enables boxes without regard to the interlocks, though box 15 is still checked. The
  // click handling has to come after SetIdleState(true); in the other order its result would be
  // overwritten.
  host.chkOption_Click(15);  // as the run does at its end
  EXPECT_EQ(EnabledMap(state.window), "00000000000000010");
}

TEST(WindowModel, IdleAndRunningStates) {
  AppState state;
  FakeHost host(state);
  state.window.show_button_visible = true;
  // Set beforehand so that the check below proves the call clears the request; it is set again
  // before the return to idle for the same reason.
  state.session.cancel_requested = true;
  host.SetIdleState(false);
  EXPECT_TRUE(state.window.running);
  EXPECT_FALSE(state.window.show_button_visible);
  EXPECT_EQ(state.window.cancel_caption, u"中断");
  EXPECT_FALSE(state.session.cancel_requested);
  EXPECT_FALSE(state.window.chk_option_enabled[15]);
  EXPECT_FALSE(state.window.chk_ext_option_enabled[kExtExplorerVerb]);
  EXPECT_EQ(host.beeps, 0);

  state.session.cancel_requested = true;
  host.SetIdleState(true);
  EXPECT_FALSE(state.window.running);
  EXPECT_EQ(state.window.cancel_caption, u"終了");  // no space after a run
  EXPECT_FALSE(state.session.cancel_requested);
  // The beep belongs to the end of a run: the count was still 0 after the start. It adds up over
  // the whole test, so the silent rounds below expect it to stay at 1.
  EXPECT_EQ(host.beeps, 1);

  for (int silent : {1, 2}) {  // greyed counts as checked
    host.SetExtOption(kExtSilent, silent);
    host.SetIdleState(true);
    EXPECT_EQ(host.beeps, 1) << silent;
  }
}

TEST(WindowModel, MarksShowPerKindAndHideTogether) {
  AppState state;
  FakeHost host(state);
  // With false as second argument, kind k shows mark k + 1, so 0 gives mark 1 and 12 gives mark
  // 13. With true, kind 0 gives mark 14.
  host.ShowErrorMark(0, false);
  host.ShowErrorMark(12, false);
  host.ShowErrorMark(0, true);
  host.ShowErrorMark(13, false);  // names no mark
  host.ShowErrorMark(1, true);    // names no mark
  std::array<bool, 15> expected{};
  expected[1] = expected[13] = expected[14] = true;
  EXPECT_EQ(state.window.marks_visible, expected);
  // -1 is no kind but the request to hide the marks that are showing.
  host.ShowErrorMark(-1, false);
  EXPECT_EQ(state.window.marks_visible, (std::array<bool, 15>{}));
}

TEST(WindowModel, RecentListKeepsEightNewestFirst) {
  AppState state;
  FakeHost host(state);
  host.SetProjectName(u"C:\\shown.vbp");
  for (int i = 1; i <= 9; ++i) {
    host.AddRecentProject(u"C:\\p" + Decimal(i) + u".vbp");
  }
  host.AddRecentProject(u"C:\\p5.vbp");  // moves up, no duplicate
  host.AddRecentProject(u"C:\\P5.vbp");  // other case: a second entry
  // After nine additions p1 has dropped out, leaving p9 to p2. Moving p5 up keeps the count at
  // eight; adding P5 makes a ninth entry, so p2 falls off the end.
  const std::vector<Str> expected = {
      u"C:\\P5.vbp", u"C:\\p5.vbp", u"C:\\p9.vbp", u"C:\\p8.vbp",
      u"C:\\p7.vbp", u"C:\\p6.vbp", u"C:\\p4.vbp", u"C:\\p3.vbp"};
  EXPECT_EQ(state.window.recent_projects, expected);
  // Adding to the recent list leaves the name shown in the window alone.
  EXPECT_EQ(state.window.project_name, u"C:\\shown.vbp");
}

TEST(WindowModel, NameChangeTakesResultsOffUnlessStartIsPressed) {
  AppState state;
  FakeHost host(state);
  // Puts the window in the state a finished run leaves: Show button, error count and one mark
  // (kind 2, hence marks_visible[3]).
  auto after_run = [&] {
    state.window.show_button_visible = true;
    state.window.phase_text = u"エラー数 = 3";
    host.ShowErrorMark(2, false);
  };
  after_run();
  state.window.start_pressed = true;
  host.SetProjectName(u"C:\\a.vbp");
  EXPECT_TRUE(state.window.show_button_visible);
  EXPECT_TRUE(state.window.marks_visible[3]);

  state.window.start_pressed = false;
  host.SetProjectName(u"C:\\b.vbp");
  EXPECT_FALSE(state.window.show_button_visible);
  EXPECT_EQ(state.window.phase_text, u"");
  EXPECT_FALSE(state.window.marks_visible[3]);

  // Without the Show button the count stays; the marks still go.
  state.window.phase_text = u"エラー数 = 0";
  // The change to b.vbp hid the mark and the Show button. The mark must be shown again, or the
  // last check would pass without testing anything; the button stays hidden on purpose.
  host.ShowErrorMark(2, false);
  host.SetProjectName(u"C:\\c.vbp");
  EXPECT_EQ(state.window.phase_text, u"エラー数 = 0");
  EXPECT_FALSE(state.window.marks_visible[3]);
}

TEST(WindowModel, AChosenNameIsAChangeAlsoWhenItIsTheSame) {
  AppState state;
  FakeHost host(state);
  host.SetProjectName(u"C:\\a.vbp");
  auto after_run = [&] {
    state.window.show_button_visible = true;
    state.window.phase_text = u"エラー数 = 3";
    host.ShowErrorMark(2, false);
  };
  // Set by code to the same text: no change, the results stay.
  after_run();
  host.SetProjectName(u"C:\\a.vbp");
  EXPECT_TRUE(state.window.show_button_visible);
  EXPECT_TRUE(state.window.marks_visible[3]);
  // Chosen by the user (the list, the file dialog, a drop): a change.
  for (const Str& name : {Str(u"C:\\a.vbp"), Str(u"C:\\b.vbp")}) {
    // Needed in each round, because the choice before it took the results off. The first round
    // picks the name already set, the second a different one.
    after_run();
    host.ChooseProjectName(name);
    EXPECT_EQ(state.window.project_name, name);
    EXPECT_FALSE(state.window.show_button_visible) << ToUtf8(name);
    EXPECT_EQ(state.window.phase_text, u"") << ToUtf8(name);
    EXPECT_FALSE(state.window.marks_visible[3]) << ToUtf8(name);
  }
  // While Start is being handled nothing is taken off.
  after_run();
  state.window.start_pressed = true;
  host.ChooseProjectName(u"C:\\b.vbp");
  EXPECT_TRUE(state.window.show_button_visible);
  EXPECT_TRUE(state.window.marks_visible[3]);
}

TEST(WindowModel, FixedLogBoxChecksFolderAndClearsTooltip) {
  MemoryPlatform platform;
  platform.AddFolder(u"C:\\temp");
  platform.env[u"TEMP"] = u"C:\\temp";
  AppState state;
  FakeHost host(state, &platform);
  // This folder is not on the platform, so checking the box replaces it with TEMP, to which a
  // backslash is added.
  state.fixed_log_folder = u"C:\\gone\\";
  host.SetExtOption(kExtFixedLog, 1);
  EXPECT_EQ(state.fixed_log_folder, u"C:\\temp\\");
  EXPECT_EQ(state.window.fixed_log_tooltip, u"C:\\temp\\");

  host.SetExtOption(kExtFixedLog, 0);
  EXPECT_EQ(state.window.fixed_log_tooltip, u"");
  EXPECT_EQ(state.fixed_log_folder, u"C:\\temp\\");  // kept for next time

  // Only a checked box (1) runs the folder check; a greyed one (2, from a
  // hand-edited settings file) is handled like an unchecked one.
  host.SetExtOption(kExtFixedLog, 1);
  // A missing folder again, so that a folder check run by the greyed box would show up as a change
  // to C:\temp\.
  state.fixed_log_folder = u"C:\\gone\\";
  host.SetExtOption(kExtFixedLog, 2);
  EXPECT_EQ(state.fixed_log_folder, u"C:\\gone\\");
  EXPECT_EQ(state.window.fixed_log_tooltip, u"");
}

TEST(FixedFolder, FallbackAndCheck) {
  static const struct {
    const char* name;
    const char16_t* folder;
    const char16_t* temp;
    const char16_t* tmp;
    // Expected both as the folder and as the tooltip, so the two must agree after the call.
    const char16_t* expected;
  } cases[] = {
      {"existing folder is kept", u"C:\\logs\\", u"C:\\t", u"", u"C:\\logs\\"},
      {"missing folder: TEMP", u"C:\\gone\\", u"C:\\t", u"C:\\u", u"C:\\t\\"},
      {"TEMP with its backslash", u"C:\\gone\\", u"C:\\t\\", u"", u"C:\\t\\"},
      {"empty TEMP: TMP", u"C:\\gone\\", u"", u"C:\\u", u"C:\\u\\"},
      {"neither: program folder", u"C:\\gone\\", u"", u"", u"C:\\prog\\"},
      {"empty folder", u"", u"C:\\t", u"", u"C:\\t\\"},
      {"drive root lists no dot entry", u"C:\\", u"C:\\t", u"", u"C:\\t\\"},
      {"no trailing backslash", u"C:\\logs", u"C:\\t", u"", u"C:\\t\\"},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    platform.AddFolder(u"C:\\logs");
    // An empty text in a row leaves the variable out of the environment instead of setting it to
    // an empty value.
    if (*c.temp) platform.env[u"TEMP"] = c.temp;
    if (*c.tmp) platform.env[u"TMP"] = c.tmp;
    AppState state;
    state.program_folder = u"C:\\prog\\";
    state.fixed_log_folder = c.folder;
    EXPECT_FALSE(ChooseFixedFolder(platform, state)) << c.name;
    EXPECT_EQ(state.fixed_log_folder, c.expected) << c.name;
    EXPECT_EQ(state.window.fixed_log_tooltip, c.expected) << c.name;
  }
}

TEST(FixedFolder, AsksForTheDialogOnlyWhenTheWindowIsShown) {
  MemoryPlatform platform;
  platform.AddFolder(u"C:\\logs");
  AppState state;
  state.fixed_log_folder = u"C:\\logs\\";
  state.window.visible = true;
  // The result tells the caller whether to ask for the dialog. The folder exists here as in the
  // first row above, which gave false, so the visible flag makes the difference.
  EXPECT_TRUE(ChooseFixedFolder(platform, state));
}

}  // namespace
}  // namespace zk
