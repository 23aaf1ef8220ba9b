// The Linux program's own parts: its arguments as a command line, and the
// headless window that writes to stderr.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <map>

#include "cli/cli_host_posix.h"
#include "cli/command_args_posix.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

TEST(BuildCommandLine, PathsBecomeInternalAndProjectsQuoted) {
  const std::map<std::string, PathKind> disk = {
      {"/var/log/zk", PathKind::kFolder},
      {"logs", PathKind::kFolder},
      {"/home/me/app/App.vbp", PathKind::kFile},
      {"notes.txt", PathKind::kFile},
  };
  const PathProbe probe = [&](const std::string& p) {
    auto it = disk.find(p);
    return it == disk.end() ? PathKind::kNone : it->second;
  };
  static const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"/O1/P0/~CSV", "/home/me/app/App.vbp"},
       R"(/O1/P0/~CSV "\home\me\app\App.vbp")"},
      {{"/O1/K1", "/var/log/zk", "/home/me/app/App.vbp"},
       R"(/O1/K1 \var\log\zk "\home\me\app\App.vbp")"},
      // Not on disk, but named like a project or group: any letter case.
      {{"/srv/x/New.VBG"}, R"("\srv\x\New.VBG")"},
      {{"sub/./a.Vbp"}, R"("\work\dir\sub\a.Vbp")"},
      {{"/K1", "logs", "../b.vbp"},
       R"(/K1 \work\dir\logs "\work\dir\..\b.vbp")"},
      // An existing file of another kind is still the project (the run
      // then says the name is not usable).
      {{"notes.txt"}, R"("\work\dir\notes.txt")"},
      // Option words pass unchanged, also ones that look like paths.
      {{"/!", "~INI", "/O1", "/K0"}, "/! ~INI /O1 /K0"},
      {{"フォルダ/アプリ.vbp"}, R"("\work\dir\フォルダ\アプリ.vbp")"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(BuildCommandLine(c.args, "/work/dir", probe)), c.expected)
        << c.expected;
  }
}

TEST(BuildCommandLine, ProbesTheRealDisk) {
  EXPECT_EQ(ProbePath("/"), PathKind::kFolder);
  EXPECT_EQ(ProbePath("/definitely/not/here"), PathKind::kNone);
  EXPECT_EQ(ProbePath(""), PathKind::kNone);
}

// Reads back what the host wrote into a temporary file.
std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    s.append(buffer, n);
  return s;
}

TEST(CliHost, MessagesAreUtf8Lines) {
  MemoryPlatform platform;
  AppState state;
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  CliHost host(state, platform, err, /*terminal=*/false);
  EXPECT_FALSE(host.message_shown());
  host.ShowMessageBox(u"予期せぬエラーが発生しました.\r\n2行目");
  host.Beep();  // not a terminal: no bell
  host.SetIdleState(false);
  host.SetPhaseText(u"C:\\p\\a.frm");
  host.YieldToWindow();  // not a terminal: no progress line
  EXPECT_TRUE(host.message_shown());
  EXPECT_EQ(Contents(err), "zenkaro: 予期せぬエラーが発生しました.\n2行目\n");
  std::fclose(err);
}

TEST(CliHost, ProgressLineOnATerminal) {
  MemoryPlatform platform;
  AppState state;
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  CliHost host(state, platform, err, /*terminal=*/true);
  host.SetIdleState(false);
  host.SetProjectLabel(u"App.vbp");
  host.SetPhaseText(u"Form1.frm");
  host.YieldToWindow();
  host.YieldToWindow();  // unchanged: not drawn again
  host.ShowMessageBox(u"msg");
  host.ExtOption(kExtSilent);
  host.SetIdleState(true);  // not silent, but the Linux program rings no bell
  EXPECT_EQ(Contents(err),
            "\rApp.vbp: Form1.frm\x1b[K"
            "\r\x1b[K"
            "zenkaro: msg\n");
  std::fclose(err);
}

TEST(CliHost, InterruptStopsAtTheNextYield) {
  MemoryPlatform platform;
  AppState state;
  std::FILE* err = std::tmpfile();
  CliHost host(state, platform, err, /*terminal=*/false);
  CliHost::InstallInterruptHandler();
  host.SetIdleState(false);
  raise(SIGINT);
  EXPECT_FALSE(state.session.cancel_requested);  // not before the yield
  host.YieldToWindow();
  EXPECT_TRUE(state.session.cancel_requested);
  host.SetIdleState(true);
  host.YieldToWindow();  // the request was used up
  EXPECT_FALSE(state.session.cancel_requested);
  signal(SIGINT, SIG_DFL);
  std::fclose(err);
}

TEST(FitToColumns, WideCharactersCountTwo) {
  EXPECT_EQ(FitToColumns(u"abcdef", 4), u"abcd");
  EXPECT_EQ(FitToColumns(u"日本語", 5), u"日本");
  EXPECT_EQ(FitToColumns(u"ｱｲｳ", 2), u"ｱｲ");
  EXPECT_EQ(FitToColumns(u"ab", 10), u"ab");
}

}  // namespace
}  // namespace zk
