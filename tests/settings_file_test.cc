/*
 * Checks loading and saving of the settings file against an in-memory platform, with a fake host
 * that records messages and beeps. Each run of the program is played by a Program object: Load
 * reads the file into its state, the test changes that state, and Save writes it back. A second
 * Program over the same platform stands for the next start, so round trips share only the stored
 * bytes. Results are compared as whole files, because a save may change the window-state block and
 * nothing else. Save is called here only after a successful Load.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include "model/messages.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

// Must match the program folder set in Program plus the file name, since Load works out the path
// itself and the tests only place the file there.
const Str kIni = u"C:\\prog\\ZENKARO.INI";
// Name of the new file while a save is under way. The tests look for it afterwards to prove that
// neither a finished nor a failed save leaves it behind.
const Str kTemp = u"C:\\prog\\ZENKARO.INI~";

using Lines = std::vector<std::string>;

// A file in the writer's own layout: header, window state, three tables.
Lines StandardIni() {
  // Tests address these lines by index, so adding or removing one shifts them: 4 is the position,
  // 5 the project, 6 the switches, 7 FixPath, 8 to 14 Recent1 to Recent7, and 15 the empty line
  // that ends the section.
  return {"; ZENKARO settings",
          "",
          "[WINDOW]",
          "; kept: a comment before the block",
          "1200,1800",
          "\"C:\\p\\App.vbp\"",
          "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
          "FixPath=C:\\logs\\",
          "Recent1=C:\\p\\App.vbp",
          "Recent2=",
          "Recent3=",
          "Recent4=",
          "Recent5=",
          "Recent6=",
          "Recent7=",
          "",
          "[USERWORD]",
          "; 種別,文字列,メッセージ",
          "0,DoEvents,DoEventsを呼んでいます",
          "",
          "[CONTROL]",
          "TextBox,Text",
          "",
          "[BYVAL]",
          "Long,&"};
}

// One program run's worth of state over a shared platform.
struct Program {
  // The folder is set in the body, after host and ctx are built, but before a test can call Load,
  // which needs it to find the file.
  explicit Program(MemoryPlatform& p) : platform(p), host(state, &p) {
    state.program_folder = u"C:\\prog\\";
  }
  bool Load() { return LoadSettings(ctx, state.window); }
  void Save() { SaveSettings(ctx, state.window); }

  // Members are initialised in this order, whatever the constructor's list says. The host is built
  // from state, and ctx from all three, so state must stay ahead of host and ctx must stay last.
  MemoryPlatform& platform;
  AppState state;
  FakeHost host;
  Context ctx{platform, host, state};
};

class SettingsFileTest : public ::testing::Test {
 protected:
  // The folder exists for the fixed log paths used below. Tests that build their own
  // MemoryPlatform start without it and must add it themselves if they need it.
  SettingsFileTest() { platform.AddFolder(u"C:\\logs"); }

  // The file's expected bytes from UTF-8 lines, in CP932 with CR LF.
  std::string Bytes(const Lines& lines) {
    // Every line gets a CR LF, the last one too, so parts built by separate calls can be joined
    // without a separator.
    std::string bytes;
    for (const std::string& l : lines) {
      bytes += platform.ToAnsi(FromUtf8(l)) + "\r\n";
    }
    return bytes;
  }

  MemoryPlatform platform;
};

// In the first section the shape of a line decides its meaning: two numbers are the position, a
// quoted text is the project name even with a comma in it, and twenty or more fields are the
// switches. The switch line here has 21 fields; its final 9 would be refused as a switch value but
// lies beyond the twenty that count.
TEST_F(SettingsFileTest, LoadAppliesEveryLineForm) {
  platform.AddFile(kIni, {
                             "; header, never read: 1,x",
                             "",
                             "[WINDOW]",
                             "; comment",
                             " 1500 , -200 ",
                             "\"C:\\p\\a,b.vbp\"",
                             "2,1,1,1,1,1,0,1,1,1,0,1,1,0,0,1,1,0,1,0,9",
                             "FixPath=  C:\\logs\\  ",
                             "Recent1=C:\\r1.vbp",
                             "Recent2=",
                             "Recent3=  C:\\r3.vbp",
                             "Recent4=C:\\x=y.vbp",
                             "RecentX=C:\\r5,z.vbp",
                             "",
                             "[USERWORD]",
                             "0,DoEvents,msg",
                             "1,*Stop*,cut here,rest",
                             "",
                             "[CONTROL]",
                             "TextBox,Text,extra",
                             " ;Foo,Bar",
                             "",
                             "[BYVAL]",
                             "Integer,%",
                             "Variant",
                             "Long,&,x",
                             "",
                             "[LATER]",
                             "ignored,x",
                         });
  Program p(platform);
  ASSERT_TRUE(p.Load());
  const WindowState& w = p.state.window;
  EXPECT_EQ(p.state.settings_file_path, kIni);
  EXPECT_EQ(w.top, 1500);
  EXPECT_EQ(w.left, -200);
  EXPECT_EQ(w.project_name, u"C:\\p\\a,b.vbp");
  EXPECT_EQ(w.chk_option[0], 2);
  EXPECT_EQ(w.chk_option[15], 1);
  EXPECT_FALSE(w.chk_option_enabled[0]);  // the interlocks ran
  EXPECT_EQ(w.chk_ext_option[kExtFixedLog], 1);
  // The blanks around the folder are trimmed here, while the Recent3 entry checked below keeps its
  // leading ones.
  EXPECT_EQ(p.state.fixed_log_folder, u"C:\\logs\\");
  EXPECT_EQ(w.fixed_log_tooltip, u"C:\\logs\\");
  // Five lines give four entries because the empty Recent2 is skipped. The number after "Recent"
  // does not matter, as RecentX shows, and only the first "=" separates, so "C:\x=y.vbp" stays
  // whole.
  EXPECT_EQ(w.recent_projects,
            (std::vector<Str>{u"C:\\r1.vbp", u"  C:\\r3.vbp", u"C:\\x=y.vbp",
                              u"C:\\r5,z.vbp"}));

  const AnalysisTables& t = p.state.tables;
  // A message stops at the next comma: "1,*Stop*,cut here,rest" yields "cut here".
  ASSERT_EQ(t.user_words.size(), 2u);
  EXPECT_EQ(t.user_words[1].match_kind, 1);
  EXPECT_EQ(t.user_words[1].pattern, u"*Stop*");
  EXPECT_EQ(t.user_words[1].message, u"cut here");
  // A third field is dropped, and only a semicolon in the very first column marks a comment, so
  // the line starting with a blank counts as an entry.
  ASSERT_EQ(t.control_defaults.size(), 2u);
  EXPECT_EQ(t.control_defaults[0].default_property, u"Text");
  EXPECT_EQ(t.control_defaults[1].class_name, u" ;Foo");  // not a comment
  // The suffix is taken only from a line of exactly two fields: "Integer,%" gives "%", while
  // "Variant" and "Long,&,x" both give an empty one.
  ASSERT_EQ(t.byval_candidates.size(), 3u);
  EXPECT_EQ(t.byval_candidates[0].suffix, u"%");
  EXPECT_EQ(t.byval_candidates[1].type_name, u"Variant");
  EXPECT_EQ(t.byval_candidates[1].suffix, u"");
  EXPECT_EQ(t.byval_candidates[2].type_name, u"Long");
  EXPECT_EQ(t.byval_candidates[2].suffix, u"");
  // The fifth section is passed over without complaint, so sections unknown to the program do no
  // harm to a load.
  EXPECT_TRUE(p.host.messages.empty());
}

TEST_F(SettingsFileTest, SectionsAndOddLines) {
  // An empty line ends a section and the line after it is taken as the next title unread, even if
  // it is empty itself. So in "[W]", "", "", "0,a,b" the second empty line is the title of the
  // word section and "0,a,b" its first word.
  static const struct {
    const char* name;
    Lines lines;
    // A line of one field loses its first and last character and the rest is the name:
    // "fixpath=C:\" becomes "ixpath=C:". When nothing remains, as with two quotes or "ab", or when
    // a control character is inside, the box is left alone.
    const char* project;  // box text after loading ("keep": unchanged)
    size_t user_words;
  } cases[] = {
      {"no empty line: all header",
       {"\"C:\\a.vbp\"", "1,x", "0,a,b"},
       "keep",
       0},
      {"two empty lines open one section titled by the second",
       {"h", "", "[W]", "", "", "0,a,b"},
       "keep",
       1},
      {"an empty last line ends the file",
       {"h", "", "[W]", "\"C:\\a.vbp\"", ""},
       "C:\\a.vbp",
       0},
      {"two quotes only", {"h", "", "[W]", "\"\""}, "keep", 0},
      {"short one-field line", {"h", "", "[W]", "ab"}, "keep", 0},
      {"other case is no fixed folder",
       {"h", "", "[W]", "fixpath=C:\\"},
       "ixpath=C:",
       0},
      {"a name with a control character",
       {"h", "", "[W]", "\"C:\\a\x01\x1b.vbp\""},
       "keep",
       0},
      {"the title is never read",
       {"h", "", "0,a", "", "0,x", "0,a,b"},
       "keep",
       1},
  };
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    fresh.AddFile(kIni, c.lines);
    Program p(fresh);
    // Set before the load, so that a box left untouched can be told from one that was cleared.
    p.state.window.project_name = u"keep";
    EXPECT_TRUE(p.Load()) << c.name;
    EXPECT_EQ(ToUtf8(p.state.window.project_name), c.project) << c.name;
    EXPECT_EQ(p.state.tables.user_words.size(), c.user_words) << c.name;
    EXPECT_TRUE(p.host.messages.empty()) << c.name;
  }
}

// Damaged contents (here bytes of a fixed pseudo-random sequence, without
// the "," that would make them a switch line) are no name: nothing of them
// reaches the project-name box or its list.
TEST_F(SettingsFileTest, RandomBytesPutNoNameIntoTheBox) {
  // The header, the empty line and the title put all the random lines into the first section,
  // where names are read.
  std::string bytes = "h\r\n\r\n[W]\r\n";
  unsigned seed = 12345;
  auto next_byte = [&] {
    // Unsigned arithmetic wraps without error, and the fixed seed gives the same bytes on each
    // run, so a failure can be repeated.
    seed = seed * 1103515245u + 12345u;
    char c = static_cast<char>((seed >> 16) & 0xFF);
    // A comma would turn the line into a list of fields, and CR or LF would break it in two or end
    // the section early.
    return c == ',' || c == '\r' || c == '\n' ? '.' : c;
  };
  // Quoted, Recent and bare lines come twice each, with different bytes, as the generator runs on
  // from line to line.
  for (const char* start : {"\"", "Recent1=", "", "\"", "Recent2=", ""}) {
    bytes += start;
    for (int i = 0; i < 40; ++i) bytes += next_byte();
    // An empty start has the terminating zero as its first character, so only the quoted lines get
    // a closing quote.
    if (start[0] == '"') bytes += '"';
    bytes += "\r\n";
  }
  platform.AddRawFile(kIni, bytes);
  Program p(platform);
  p.state.window.project_name = u"keep";
  // Unusable names are skipped and the load still succeeds, unlike a bad number, which makes it
  // fail.
  ASSERT_TRUE(p.Load());
  EXPECT_EQ(p.state.window.project_name, u"keep");
  EXPECT_TRUE(p.state.window.recent_projects.empty());
  EXPECT_TRUE(p.host.messages.empty());
}

TEST_F(SettingsFileTest, InvalidContentsShowMessage109) {
  // Each case replaces one line of an otherwise valid file.
  static const struct {
    int section;  // 1, 2 or 3
    const char* line;
  } cases[] = {
      {1, "1,x"},
      {1, "x,1"},
      {1, ",5"},
      {1, "99999999999,0"},
      {1, "1,1,1"},
      {1, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"},  // 19 fields
      {1, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,3"},
      {1, "-1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"},
      {1, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,x"},
      {2, "0,DoEvents"},
      {2, "x,DoEvents,msg"},
      {2, "1.5,DoEvents,msg"},
      {3, "TextBox"},
  };
  // Builds a small valid file and puts the given line into the one section named. Section 0
  // matches none of them and yields the valid file unchanged.
  auto file = [](int section, const char* line) {
    return Lines{"h",
                 "",
                 "[W]",
                 section == 1 ? line : "0,0",
                 "",
                 "[U]",
                 section == 2 ? line : "0,a,b",
                 "",
                 "[C]",
                 section == 3 ? line : "A,B"};
  };
  {
    // Proves that the base file loads, so that a failure in the loop below must come from the
    // replaced line.
    MemoryPlatform fresh;
    fresh.AddFile(kIni, file(0, ""));
    Program p(fresh);
    EXPECT_TRUE(p.Load()) << "the valid base file";
  }
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    fresh.AddFile(kIni, file(c.section, c.line));
    Program p(fresh);
    EXPECT_FALSE(p.Load()) << c.line;
    // Comparing the whole list also proves that the message is shown just once.
    EXPECT_EQ(p.host.messages, std::vector<Str>{MessageText(109)}) << c.line;
  }
}

TEST_F(SettingsFileTest, UnreadableFileShowsMessage109) {
  {
    // This block has to come first, while the platform still has no settings file.
    Program p(platform);  // no file at all
    EXPECT_FALSE(p.Load());
    EXPECT_EQ(p.host.messages, std::vector<Str>{MessageText(109)});
    EXPECT_EQ(p.host.beeps, 1);  // the silent box is still unchecked
  }
  {
    platform.AddFile(kIni, StandardIni());
    // The read breaks off among the Recent lines. Everything before that point is valid, yet the
    // load must fail rather than accept half a file.
    platform.fail_read_after_lines[kIni] = 10;
    Program p(platform);
    EXPECT_FALSE(p.Load());
    EXPECT_EQ(p.host.messages, std::vector<Str>{MessageText(109)});
  }
}

// The standard file is already in the layout the writer produces, down to seven Recent lines with
// empty ones at the end, so rewriting the block must give identical bytes.
TEST_F(SettingsFileTest, SaveOfUnchangedStateKeepsTheBytes) {
  platform.AddFile(kIni, StandardIni());
  const std::string before = platform.Bytes(kIni);
  Program p(platform);
  ASSERT_TRUE(p.Load());
  p.Save();
  EXPECT_EQ(platform.Bytes(kIni), before);
  EXPECT_FALSE(platform.HasFile(kTemp));
  EXPECT_FALSE(platform.VersionLeft());
}

TEST_F(SettingsFileTest, SaveReplacesTheBlockAndCopiesEverythingElse) {
  // Lines that do not decode cleanly are copied byte for byte.
  const std::string bad_comment = "; \x81\x7f broken";
  // It still has three fields, so the load accepts it as a user word.
  const std::string bad_word = "0,\x85\x40x,\xfd msg";
  // The block runs from the first data line, "10,20", to the empty line that ends the section. A
  // comment ahead of it survives, one inside it is lost.
  std::string bytes = Bytes({"; header", "", "[WINDOW]", "; before the block",
                             "10,20", "; inside the block: overwritten",
                             "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
                             "FixPath=", "Recent1=", "Recent2=", "Recent3=",
                             "Recent4=", "Recent5=", "Recent6=", "Recent7=", "",
                             "[USERWORD]", "; 手で書いた注釈"});
  // Added as raw bytes, because Bytes() encodes from clean UTF-8 text and could not produce these.
  bytes += bad_comment + "\r\n" + bad_word + "\r\n";
  bytes += Bytes({"", "[CONTROL]", "Label,Caption", "", "[BYVAL]", "Long,&", "",
                  "[MINE]", "free text, kept"});
  platform.AddRawFile(kIni, bytes);

  Program p(platform);
  ASSERT_TRUE(p.Load());
  p.host.SetProjectName(u"C:\\新規\\App.vbp");
  // Changes the fourth switch in the saved line from 1 to 0; the silent option set next changes
  // the eighteenth from 0 to 2.
  p.host.SetOption(3, 0);
  p.host.SetExtOption(kExtSilent, 2);
  p.state.fixed_log_folder = u"C:\\logs\\";
  // The newest entry goes to the front, so adding b and then a saves a as Recent1 and b as
  // Recent2. The block is filled up with empty lines to Recent7.
  p.host.AddRecentProject(u"C:\\b.vbp");
  p.host.AddRecentProject(u"C:\\a.vbp");
  p.state.window.top = 99.5;  // rounds to even
  p.state.window.left = -15.2;
  p.Save();

  std::string expected =
      Bytes({"; header", "", "[WINDOW]", "; before the block", "100,-15",
             "\"C:\\新規\\App.vbp\"", "1,1,1,0,1,1,0,1,1,1,0,1,1,0,0,0,1,2,0,0",
             "FixPath=C:\\logs\\", "Recent1=C:\\a.vbp", "Recent2=C:\\b.vbp",
             "Recent3=", "Recent4=", "Recent5=", "Recent6=", "Recent7=", "",
             "[USERWORD]", "; 手で書いた注釈"});
  expected += bad_comment + "\r\n" + bad_word + "\r\n";
  expected += Bytes({"", "[CONTROL]", "Label,Caption", "", "[BYVAL]", "Long,&",
                     "", "[MINE]", "free text, kept"});
  EXPECT_EQ(platform.Bytes(kIni), expected);
}

TEST_F(SettingsFileTest, CommasAndEightRecentEntriesSurviveTwoRounds) {
  platform.AddFile(kIni, StandardIni());
  // Gives the fixed folder with a comma in its name a real counterpart on the platform, for the
  // loads in both rounds.
  platform.AddFolder(u"C:\\l,g");
  std::vector<Str> recent;
  // Counts down, so the list starts with r8 and ends with r1, which is why Recent8 holds r1 in the
  // file at the end.
  for (int i = 8; i >= 1; --i)
    recent.push_back(u"C:\\r" + Decimal(i) + u",x.vbp");
  {
    Program p(platform);
    ASSERT_TRUE(p.Load());
    p.host.SetProjectName(u"C:\\a,b\\x.vbp");
    p.state.fixed_log_folder = u"C:\\l,g\\";
    p.state.window.recent_projects = recent;
    p.Save();
  }
  // Round 1 reads what the save above wrote, and round 2 reads what round 1 saved, so an error
  // that only shows on rewriting is caught too. Commas in the folder, the project and the entries
  // must not split their lines.
  for (int round = 1; round <= 2; ++round) {
    Program p(platform);
    ASSERT_TRUE(p.Load()) << round;
    EXPECT_EQ(p.state.window.project_name, u"C:\\a,b\\x.vbp") << round;
    EXPECT_EQ(p.state.fixed_log_folder, u"C:\\l,g\\") << round;
    EXPECT_EQ(p.state.window.recent_projects, recent) << round;
    // The empty line after the eighth entry still ends the block.
    EXPECT_EQ(p.state.tables.user_words.size(), 1u) << round;
    EXPECT_EQ(p.state.tables.control_defaults.size(), 1u) << round;
    EXPECT_EQ(p.state.tables.byval_candidates.size(), 1u) << round;
    p.Save();
  }
  const std::vector<std::string> lines = platform.Utf8Lines(kIni);
  // The eighth entry takes index 15, where the standard file has its empty line, and pushes that
  // line and the title down by one.
  EXPECT_EQ(lines[15], "Recent8=C:\\r1,x.vbp");
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], "[USERWORD]");
}

TEST_F(SettingsFileTest, AShorterListLeavesNoStaleRecentLine) {
  // An empty entry is not restored, so the list comes back one shorter
  // than the block it was saved in.
  Lines ini = StandardIni();
  // Goes in before the empty line at index 15, so it becomes the last line of the block.
  ini.insert(ini.begin() + 15, "Recent8=C:\\eight.vbp");
  ini[9] = "Recent2=";
  // Recent3 stands at index 10, hence the offset of 7. With Recent1 and Recent8 this makes seven
  // entries, as Recent2 is empty.
  for (int i = 3; i <= 7; ++i)
    ini[7 + i] =
        "Recent" + std::to_string(i) + "=C:\\" + std::to_string(i) + ".vbp";
  platform.AddFile(kIni, ini);
  std::vector<Str> loaded;
  {
    Program p(platform);
    ASSERT_TRUE(p.Load());
    loaded = p.state.window.recent_projects;
    ASSERT_EQ(loaded.size(), 7u);
    p.Save();
  }
  Program p(platform);
  ASSERT_TRUE(p.Load());
  EXPECT_EQ(p.state.window.recent_projects, loaded);
  // Seven entries fill indexes 8 to 14, so the empty line is back at 15. Had the old Recent8 line
  // stayed, the next load would have found an eighth entry.
  EXPECT_EQ(platform.Utf8Lines(kIni)[15], "");
}

TEST_F(SettingsFileTest, SectionOneWithoutItsBlock) {
  // The state of the window at the save.
  const Lines block = {"1200,1800",
                       "\"C:\\p\\x.vbp\"",
                       "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
                       "FixPath=",
                       "Recent1=C:\\p\\x.vbp",
                       "Recent2=",
                       "Recent3=",
                       "Recent4=",
                       "Recent5=",
                       "Recent6=",
                       "Recent7="};
  // With no block to replace, the place for the new one depends on where the old file stops:
  // before the section's closing empty line if there is one, otherwise at the end. Whatever is
  // lacking of the empty line and the title is added first, so an empty file gains both and a file
  // ending with its first empty line only the title.
  static const struct {
    const char* name;
    Lines old_lines;
    Lines head;  // the new file: head, the block, tail
    Lines tail;
  } cases[] = {
      {"the section ends at once: its empty line is kept",
       {"h", "", "[W]", "; c", "", "[U]", "0,a,b"},
       {"h", "", "[W]", "; c"},
       {"", "[U]", "0,a,b"}},
      // The file ends before the block: a complete block (and section 1,
      // when the file has none) at its end, every old line kept.
      {"the file ends after the section's title",
       {"h", "", "[W]"},
       {"h", "", "[W]"},
       {}},
      {"the file ends with its first empty line",
       {"h", "; c", ""},
       {"h", "; c", "", "[WINDOW]"},
       {}},
      {"the file ends among the section's comments",
       {"h", "", "[W]", "; c"},
       {"h", "", "[W]", "; c"},
       {}},
      {"no empty line: a section behind the header",
       {"h", "0,0", "\"C:\\a.vbp\""},
       {"h", "0,0", "\"C:\\a.vbp\"", "", "[WINDOW]"},
       {}},
      {"an empty file", {}, {"", "[WINDOW]"}, {}},
  };
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    fresh.AddFile(kIni, c.old_lines);
    Program p(fresh);
    ASSERT_TRUE(p.Load()) << c.name;
    // Cleared after the load, which may put a fallback folder there, because the expected block
    // has an empty FixPath.
    p.state.fixed_log_folder.clear();
    p.state.window.top = 1200;
    p.state.window.left = 1800;
    p.host.SetProjectName(u"C:\\p\\x.vbp");
    p.host.AddRecentProject(u"C:\\p\\x.vbp");
    p.Save();
    Lines expected = c.head;
    expected.insert(expected.end(), block.begin(), block.end());
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(fresh.Utf8Lines(kIni), expected) << c.name;

    // The next start reads it back, and its save changes no byte.
    const std::string saved = fresh.Bytes(kIni);
    Program next(fresh);
    ASSERT_TRUE(next.Load()) << c.name;
    EXPECT_EQ(next.state.window.top, 1200) << c.name;
    EXPECT_EQ(next.state.window.left, 1800) << c.name;
    EXPECT_EQ(next.state.window.project_name, u"C:\\p\\x.vbp") << c.name;
    // The load has read an empty FixPath, so the folder is cleared again to keep a fallback out of
    // the saved line.
    next.state.fixed_log_folder.clear();
    next.Save();
    EXPECT_EQ(fresh.Bytes(kIni), saved) << c.name;
  }
}

TEST_F(SettingsFileTest, AFailedSaveKeepsTheOldFile) {
  // A value of -1 means no limit. Each case switches on one fault, so the result can be put down
  // to that fault alone.
  static const struct {
    const char* name;
    bool replace_fails;
    int write_line_limit;
    int read_fails_after;
    bool temp_unwritable;
    bool close_fails;
    bool read_only;
  } cases[] = {
      {"rename fails after the new file was written", true, -1, -1, false,
       false, false},
      {"disk full half-way", false, 6, -1, false, false, false},
      {"old file unreadable half-way", false, -1, 8, false, false, false},
      {"new file cannot be created", false, -1, -1, true, false, false},
      {"data lost when the new file is closed", false, -1, -1, false, true,
       false},
      {"the settings file is read-only", false, -1, -1, false, false, true},
  };
  for (const auto& c : cases) {
    auto fresh = std::make_unique<MemoryPlatform>();
    // These two faults concern only the end of a save, so they can be set before the load. They
    // are registered under the settings path, not the temporary name.
    if (c.replace_fails) fresh->fail_replace.insert(kIni);
    if (c.close_fails) fresh->fail_close.insert(kIni);
    fresh->AddFolder(u"C:\\logs");
    fresh->AddFile(kIni, StandardIni());
    const std::string before = fresh->Bytes(kIni);
    Program p(*fresh);
    ASSERT_TRUE(p.Load()) << c.name;
    // Without a change, a save that went through despite the fault would leave the same bytes and
    // go unnoticed.
    p.host.SetProjectName(u"C:\\changed.vbp");
    // Set only after the load, as is the read fault below, which would otherwise make Load fail
    // before any save is tried.
    fresh->write_line_limit = c.write_line_limit;
    if (c.read_fails_after >= 0) {
      fresh->fail_read_after_lines[kIni] = c.read_fails_after;
    }
    if (c.temp_unwritable) fresh->fail_open_write.insert(kIni);
    if (c.read_only) fresh->read_only.insert(kIni);
    p.Save();
    EXPECT_EQ(fresh->Bytes(kIni), before) << c.name;
    EXPECT_FALSE(fresh->HasFile(kTemp)) << c.name;
    EXPECT_FALSE(fresh->VersionLeft()) << c.name;
    // Only a read-only file is worth telling the user about.
    EXPECT_EQ(p.state.settings_not_writable, c.read_only) << c.name;
  }
}

TEST_F(SettingsFileTest, AVanishedFileIsNotRecreated) {
  platform.AddFile(kIni, StandardIni());
  Program p(platform);
  ASSERT_TRUE(p.Load());
  // Removed between load and save. The save copies the other sections from the old file, and with
  // that gone it must write nothing rather than a file without its tables.
  platform.RemoveFile(kIni);
  p.Save();
  EXPECT_FALSE(platform.HasFile(kIni));
  EXPECT_FALSE(platform.HasFile(kTemp));
  EXPECT_FALSE(platform.VersionLeft());
}

TEST_F(SettingsFileTest, ShippedFileLoads) {
  // Opened in binary mode so that CR LF arrives unchanged; the comparison after the save is made
  // byte by byte. The build must define the folder macro as a string literal, since it is joined
  // to the path here.
  std::FILE* f = std::fopen(ZENKARO_SOURCE_DIR "/dist/ZENKARO.INI", "rb");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    bytes.append(buffer, n);
  }
  std::fclose(f);
  // Holds only if the first line feed has a CR right before it. A file without any line end fails
  // as well, because npos + 1 wraps to 0.
  EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);  // CR LF
  platform.AddRawFile(kIni, bytes);
  // Must be set before the load, which takes this folder when FixPath is empty.
  platform.env[u"TEMP"] = u"C:\\logs";
  Program p(platform);
  ASSERT_TRUE(p.Load());
  // A default-made state serves as the reference, so the switches in the shipped file and the
  // defaults in the code have to be changed together.
  const WindowState design;
  EXPECT_EQ(p.state.window.chk_option, design.chk_option);
  EXPECT_EQ(p.state.window.chk_ext_option, design.chk_ext_option);
  EXPECT_TRUE(p.state.window.recent_projects.empty());
  EXPECT_GE(p.state.tables.user_words.size(), 2u);
  EXPECT_GE(p.state.tables.control_defaults.size(), 15u);
  EXPECT_EQ(p.state.tables.byval_candidates.size(), 8u);
  EXPECT_EQ(p.state.tables.control_defaults[0].class_name, u"TextBox");
  // Saving changes only the fixed folder, which fell back to TEMP.
  p.Save();
  std::string expected = bytes;
  const std::string fix = "FixPath=\r\n";
  // The folder from TEMP has no trailing backslash, but it is saved with one. If the shipped file
  // had no empty FixPath line, replace would throw, as find would return npos.
  expected.replace(expected.find(fix), fix.size(), "FixPath=C:\\logs\\\r\n");
  EXPECT_EQ(platform.Bytes(kIni), expected);
}

}  // namespace
}  // namespace zk
