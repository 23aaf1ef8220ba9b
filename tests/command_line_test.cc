#include "settings/command_line.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

constexpr char kDesign[] =
    "1111110111011000"
    "1000";

// The 20 switch values as one text: chkOption(0..15), then chkExtOption.
std::string Switches(const WindowState& w) {
  std::string s;
  for (int v : w.chk_option) s += static_cast<char>('0' + v);
  for (int v : w.chk_ext_option) s += static_cast<char>('0' + v);
  return s;
}

TEST(ParseCommandLine, Cases) {
  static const struct {
    const char* line;
    bool ok;
    const char* project;  // text of the project-name box afterwards
    bool auto_start, stay_open;
    const char* switches;
    const char* fixed_folder;
    const char* flags;  // I: ~INI, C: ~CSV, P: ~PLUS
  } cases[] = {
      // Nothing applied.
      {"", true, "", false, false, kDesign, "", ""},
      {"x", true, "", false, false, kDesign, "", ""},
      // The Explorer verb: " /! " and the quoted long name.
      {R"( /! "C:\p\a.vbp")", true, R"(C:\p\a.vbp)", true, true, kDesign, "",
       ""},
      {R"(/O0/P1 "C:\p\a.vbp")", true, R"(C:\p\a.vbp)", true, false,
       "0111110111011000"
       "1000",
       "", ""},
      {R"(/O1/P0/~CSV "C:\p\My App.vbp")", true, R"(C:\p\My App.vbp)", true,
       false,
       "1011110111011000"
       "1000",
       "", "C"},
      {R"("  C:\p\a.vbp  ")", true, R"(C:\p\a.vbp)", true, false, kDesign, "",
       ""},
      // An option, a space and a path: the path is the project.
      {R"(/O0 C:\p\a.vbp)", true, R"(C:\p\a.vbp)", true, false,
       "0111110111011000"
       "1000",
       "", ""},
      // A later word replaces the quoted project.
      {R"("C:\p\a.vbp" /P0 D:\q\b.vbp)", true, R"(D:\q\b.vbp)", true, false,
       "1011110111011000"
       "1000",
       "", ""},
      // "C" is the letter of switch 8 and ":" is no value.
      {R"(C:\p\a.vbp)", false, "", false, false, kDesign, "", ""},
      {"/O3", false, "", false, false, kDesign, "", ""},
      {"/O", false, "", false, false, kDesign, "", ""},
      {R"(/! "C:\p\a.vbp)", false, "", false, false, kDesign, "", ""},
      // Fixed log folder: lower case letter, trailing backslash added,
      // never a project ("K" is excluded from the project form).
      {R"(/k1 D:\logs)", true, "", false, false,
       "1111110111011000"
       "1010",
       R"(D:\logs\)", ""},
      {R"(/K1 D:\logs\ /O0)", true, "", false, false,
       "0111110111011000"
       "1010",
       R"(D:\logs\)", ""},
      // The first quoted text is always the project: the folder is gone.
      {R"(/K1 "D:\logs")", true, R"(D:\logs)", true, false,
       "1111110111011000"
       "1010",
       R"(\)", ""},
      {"/K0", true, "", false, false, kDesign, "", ""},
      {"/~INI/~CSV/~PLUS/~SILENT", true, "", false, false,
       "1111110111011000"
       "1100",
       "", "ICP"},
      {"/~INI  ", true, "", false, false, kDesign, "", "I"},
      // Compared exactly: a lower-case word names a project.
      {"/~csv", true, "~csv", true, false, kDesign, "", ""},
      // A space after the second "/": " P0" is no option but a project;
      // a space after the first "/" does no harm.
      {"/O0/ P0", true, " P0", true, false,
       "0111110111011000"
       "1000",
       "", ""},
      {" / O0", true, "", false, false,
       "0111110111011000"
       "1000",
       "", ""},
      {"/!", true, "", true, true, kDesign, "", ""},
      // The "letter, 0 or 1, space, path" form follows any word whose first
      // character is neither "K" nor "~".
      {R"(/!1 C:\p\a.vbp)", true, R"(C:\p\a.vbp)", true, true, kDesign, "", ""},
      {R"(/~1 C:\p\a.vbp)", true, R"(~1 C:\p\a.vbp)", true, false, kDesign, "",
       ""},
      {"/L1/G0/S2/h1", true, "", false, false,
       "1111110111011211"
       "0000",
       "", ""},
  };
  for (const auto& c : cases) {
    AppState state;
    FakeHost host(state);  // no platform: the fixed folder is kept as given
    MemoryPlatform platform;
    Context ctx{platform, host, state};
    if (std::string(c.line) == "/K0") {
      state.fixed_log_folder = u"E:\\old\\";
      host.SetExtOption(kExtFixedLog, 1);
    }
    EXPECT_EQ(ParseCommandLine(ctx, FromUtf8(c.line)), c.ok) << c.line;
    if (!c.ok) continue;  // the program ends with message 110
    EXPECT_EQ(ToUtf8(state.window.project_name), c.project) << c.line;
    EXPECT_EQ(state.flags.auto_start, c.auto_start) << c.line;
    EXPECT_EQ(state.flags.stay_open, c.stay_open) << c.line;
    EXPECT_EQ(Switches(state.window), c.switches) << c.line;
    EXPECT_EQ(ToUtf8(state.fixed_log_folder), c.fixed_folder) << c.line;
    std::string flags;
    if (state.flags.skip_settings_save) flags += 'I';
    if (state.csv_output) flags += 'C';
    if (state.plus_marker_enabled) flags += 'P';
    EXPECT_EQ(flags, c.flags) << c.line;
    EXPECT_TRUE(host.messages.empty()) << c.line;  // the caller shows 110
  }
}

TEST(ParseCommandLine, SwitchesRunTheirClickHandling) {
  AppState state;
  FakeHost host(state);
  MemoryPlatform platform;
  Context ctx{platform, host, state};
  ASSERT_TRUE(ParseCommandLine(ctx, u"/L1"));
  EXPECT_FALSE(state.window.chk_option_enabled[0]);
  EXPECT_FALSE(state.window.chk_ext_option_enabled[kExtModuleVariables]);
}

TEST(ParseCommandLine, FixedLogOptionChecksTheFolderWithoutADialog) {
  MemoryPlatform platform;
  platform.AddFolder(u"D:\\logs");
  platform.env[u"TEMP"] = u"C:\\temp";
  for (const char* line : {R"(/K1 D:\logs)", R"(/K1 D:\missing)"}) {
    AppState state;
    state.window.visible = true;  // still no dialog from the headless model
    FakeHost host(state, &platform);
    Context ctx{platform, host, state};
    ASSERT_TRUE(ParseCommandLine(ctx, FromUtf8(line))) << line;
    const Str expected =
        Contains(FromUtf8(line), u"missing") ? u"C:\\temp\\" : u"D:\\logs\\";
    EXPECT_EQ(state.fixed_log_folder, expected) << line;
    EXPECT_EQ(state.window.fixed_log_tooltip, expected) << line;
  }
}

}  // namespace
}  // namespace zk
