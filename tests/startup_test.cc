/*
 * Tests start-up, activation and unload, and the rule that keeps the window on the screen, against
 * a file system held in memory. Ini builds a settings file, Program joins a platform with a new
 * state and a recording host, and a test then calls Form_Load, in one case Form_Activate, and
 * Form_Unload in that order. Results are read from the state, from the recorded message boxes or
 * from the settings file written back at unload. The table tests that load settings build a new
 * platform per row, so no row sees files left by another.
 */
#include "ui/startup.h"

#include <gtest/gtest.h>

#include "model/messages.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

// No test sets the program path, so this folder has to agree with the platform's default one.
const Str kIni = u"C:\\prog\\ZENKARO.INI";

std::vector<std::string> Ini(
    const std::string& position,
    const std::string& switches = "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0") {
  return {"; settings",
          "",
          "[WINDOW]",
          position,
          "\"C:\\p\\old.vbp\"",
          switches,
          "FixPath=C:\\logs\\",
          "Recent1=",
          "Recent2=",
          "Recent3=",
          "Recent4=",
          "Recent5=",
          "Recent6=",
          "Recent7=",
          "",
          "[USERWORD]",
          "0,DoEvents,msg",
          "",
          "[CONTROL]",
          "TextBox,Text"};
}

// Members are built in the order of declaration. The host takes the state and ctx binds to both,
// so state must stay ahead of host and ctx must stay last. The platform is borrowed and must
// outlive the object.
struct Program {
  explicit Program(MemoryPlatform& p) : platform(p), host(state, &p) {}
  MemoryPlatform& platform;
  AppState state;
  FakeHost host;
  Context ctx{platform, host, state};
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    platform.AddFolder(u"C:\\logs");
    platform.AddFolder(u"C:\\p");
  }
  MemoryPlatform platform;
};

TEST_F(StartupTest, FormLoadPreparesTheProgram) {
  platform.AddFile(kIni, Ini("1200,1800"));
  Program p(platform);
  ASSERT_TRUE(Form_Load(p.ctx, p.state.window, u""));
  EXPECT_EQ(p.state.program_folder, u"C:\\prog\\");
  EXPECT_EQ(p.state.help_file, u"C:\\prog\\Zenkaro.chm");
  EXPECT_EQ(p.state.settings_file_path, kIni);
  EXPECT_EQ(p.state.tables.string_functions.size(), 26u);
  EXPECT_EQ(p.state.tables.type_suffix_chars.size(), 6u);
  EXPECT_EQ(p.state.tables.user_words.size(), 1u);
  EXPECT_EQ(p.state.window.project_name, u"C:\\p\\old.vbp");
  EXPECT_TRUE(p.state.flags.first_activation);
  EXPECT_FALSE(p.state.flags.auto_start);
  EXPECT_TRUE(p.host.messages.empty());
}

TEST_F(StartupTest, StartUpFailuresShowTheirMessage) {
  static const struct {
    const char* name;
    bool has_file;
    const char* command_line;
    int message;
  } cases[] = {
      {"no settings file", false, "", 109},
      {"option value out of range", true, "/O5", 110},
      {"option letter without a value", true, "/P", 110},
      {"unclosed quote", true, "/! \"C:\\p\\a.vbp", 110},
      {"unquoted path starting with an option letter", true, "C:\\p\\a.vbp",
       110},
  };
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    if (c.has_file) fresh.AddFile(kIni, Ini("0,0"));
    Program p(fresh);
    EXPECT_FALSE(Form_Load(p.ctx, p.state.window, FromUtf8(c.command_line)))
        << c.name;
    // The whole list is compared, so a second message box fails the test as much as a wrong one.
    EXPECT_EQ(p.host.messages, std::vector<Str>{MessageText(c.message)})
        << c.name;
  }
}

TEST_F(StartupTest, PlacementAndTheSavedPosition) {
  // The figures follow from a window 4950 high and 8085 wide on a screen 28800 wide and 16200
  // high: a stored top of 20000 becomes 16200 - 4950 = 11250, a left of 30000 becomes 28800 - 8085
  // = 20715. The automatic run moves the top from 1200 to -10800, yet 1200 has to be saved.
  static const struct {
    const char* name;
    const char* command_line;
    const char* stored;  // position line in the file
    double top, left;    // after Form_Load
    const char* saved;   // position line after Form_Unload
  } cases[] = {
      {"no project: kept on screen", "", "20000,30000", 16200 - 4950,
       28800 - 8085, "11250,20715"},
      {"negative position comes on screen", "", "-300,-5", 0, 0, "0,0"},
      {"automatic run: moved out of sight and back", "\"C:\\p\\a.vbp\"",
       "1200,1800", 1200 - 12000, 1800, "1200,1800"},
      {"explorer verb stays on screen", " /! \"C:\\p\\a.vbp\"", "20000,1800",
       16200 - 4950, 1800, "11250,1800"},
  };
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    fresh.AddFolder(u"C:\\logs");
    fresh.AddFile(kIni, Ini(c.stored));
    Program p(fresh);
    ASSERT_TRUE(Form_Load(p.ctx, p.state.window, FromUtf8(c.command_line)))
        << c.name;
    EXPECT_EQ(p.state.window.top, c.top) << c.name;
    EXPECT_EQ(p.state.window.left, c.left) << c.name;
    Form_Unload(p.ctx, p.state.window);
    EXPECT_EQ(fresh.Utf8Lines(kIni)[3], c.saved) << c.name;
  }
}

TEST_F(StartupTest, CommandLineStateIsSavedUnlessSkipped) {
  // The second switch starts as 0, unlike in Ini's default, so that /O0/P1 has to change both
  // leading switches, from 1,0 to 0,1.
  const std::vector<std::string> ini =
      Ini("1200,1800", "1,0,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0");
  {
    platform.AddFile(kIni, ini);
    Program p(platform);
    ASSERT_TRUE(Form_Load(p.ctx, p.state.window, u"/O0/P1/! \"C:\\p\\a.vbp\""));
    Form_Unload(p.ctx, p.state.window);
    const std::vector<std::string> saved = platform.Utf8Lines(kIni);
    EXPECT_EQ(saved[4], "\"C:\\p\\a.vbp\"");
    EXPECT_EQ(saved[5], "0,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0");
  }
  {
    // Adding the file again overwrites what the first block saved.
    platform.AddFile(kIni, ini);
    const std::string before = platform.Bytes(kIni);
    Program p(platform);
    ASSERT_TRUE(Form_Load(p.ctx, p.state.window,
                          u"/O0/~INI/K1 C:\\p \"C:\\p\\a.vbp\""));
    Form_Unload(p.ctx, p.state.window);
    EXPECT_EQ(platform.Bytes(kIni), before);
  }
}

TEST_F(StartupTest, TheAutomaticRunHappensOnTheFirstActivationOnly) {
  static const struct {
    const char* command_line;
    bool runs, closes;
  } cases[] = {
      {"", false, false},
      {"\"C:\\p\\a.txt\"", true, true},      // run ends with message 100
      {"/! \"C:\\p\\a.txt\"", true, false},  // the window stays open
      {"/!", true, false},                   // the stored project
  };
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    // The projects named in the rows do not exist on this platform. A run is recognised by its
    // entry in the recent list, which Ini leaves empty.
    fresh.AddFile(kIni, Ini("0,0"));
    Program p(fresh);
    ASSERT_TRUE(Form_Load(p.ctx, p.state.window, FromUtf8(c.command_line)))
        << c.command_line;
    EXPECT_EQ(Form_Activate(p.ctx), c.closes) << c.command_line;
    // The run put its name at the top of the recent list.
    EXPECT_EQ(p.state.window.recent_projects.size(), c.runs ? 1u : 0u)
        << c.command_line;
    EXPECT_FALSE(Form_Activate(p.ctx)) << c.command_line;
    EXPECT_EQ(p.state.window.recent_projects.size(), c.runs ? 1u : 0u)
        << c.command_line;
    // Rows that leave the window open go on after the activation, so both flags must be down by
    // then.
    if (!c.closes) {
      EXPECT_FALSE(p.state.flags.auto_start) << c.command_line;
      EXPECT_FALSE(p.state.flags.stay_open) << c.command_line;
    }
  }
}

// Zero wins over the far edge: on the 6000 by 4000 screen the left would be 6000 - 8085 = -2085
// and the top 4000 - 4950 = -950, and both must end at 0. A window that just touches the edge,
// 11250 + 4950 = 16200, must not move.
TEST(KeepFormOnScreen, Cases) {
  static const struct {
    double top, left, width, height;
    double screen_width, screen_height;
    double expected_top, expected_left;
  } cases[] = {
      {100, 200, 8085, 4950, 28800, 16200, 100, 200},          // inside
      {15000, 200, 8085, 4950, 28800, 16200, 11250, 200},      // bottom out
      {100, 25000, 8085, 4950, 28800, 16200, 100, 20715},      // right out
      {-10800, -40, 8085, 4950, 28800, 16200, 0, 0},           // above, left
      {3000, 3000, 8085, 4950, 6000, 4000, 0, 0},              // small screen
      {11250, 20715, 8085, 4950, 28800, 16200, 11250, 20715},  // exactly fits
  };
  for (const auto& c : cases) {
    WindowState w;
    w.top = c.top;
    w.left = c.left;
    w.width = c.width;
    w.height = c.height;
    KeepFormOnScreen(&w, {c.screen_width, c.screen_height});
    EXPECT_EQ(w.top, c.expected_top) << c.top << "," << c.left;
    EXPECT_EQ(w.left, c.expected_left) << c.top << "," << c.left;
  }
}

}  // namespace
}  // namespace zk
