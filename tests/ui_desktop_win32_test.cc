// The window's ties to the desktop under Wine: the Explorer verb read back
// from the registry, the result viewer through file associations of the
// test's own (a stand-in viewer that records its command line), and
// Zenkaro.exe started as a program the way the verb and batch use start it.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "support/ui_win32_support.h"
#include "ui/resource.h"
#include "ui/result_viewer_win32.h"
#include "ui/shell_verb_win32.h"
#include "ui/win32_text_win32.h"

namespace zk {
namespace {

using uitest::CheckValue;
using uitest::Click;
using uitest::ControlText;
using uitest::Program;
using uitest::PumpUntil;
using uitest::TempFolder;
namespace fs = std::filesystem;

// --- the program's resources
// ---------------------------------------------------

TEST(ResourcesTest, TheProgramCarriesItsVersionIconAndManifest) {
  std::wstring exe = uitest::ZenkaroExe().wstring();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &fixed, &length));
  auto* info = static_cast<VS_FIXEDFILEINFO*>(fixed);
  EXPECT_EQ(HIWORD(info->dwFileVersionMS), 0);
  EXPECT_EQ(LOWORD(info->dwFileVersionMS), 7);

  HMODULE module =
      LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(IDI_ZENKARO),
                          MAKEINTRESOURCEW(14)),  // RT_GROUP_ICON
            nullptr);
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1),
                                 MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr);
  std::string text(
      static_cast<const char*>(LockResource(LoadResource(module, manifest))),
      SizeofResource(module, manifest));
  FreeLibrary(module);
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(text.find("<dpiAware"), std::string::npos);
}

// --- registry helpers
// ---------------------------------------------------------

bool KeyExists(const char* path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// The default value of a key: its type and bytes (the NUL included).
bool DefaultValue(const char* path, DWORD* type, std::string* bytes) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  char buffer[1024];
  DWORD size = sizeof(buffer);
  LONG status = RegQueryValueExA(key, nullptr, nullptr, type,
                                 reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  bytes->assign(buffer, size);
  return true;
}

void SetDefault(const std::string& path, const std::string& value) {
  HKEY key;
  RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                  nullptr, &key, nullptr);
  RegSetValueExA(key, nullptr, 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

void DeleteTree(const char* path) { RegDeleteTreeA(HKEY_CLASSES_ROOT, path); }

// --- the Explorer verb
// -----------------------------------------------------------

TEST(ShellVerbCommandTest, QuotesTheProgramWithoutItsExtension) {
  EXPECT_EQ(ShellVerbCommand(u"C:\\Program Files\\Zen\\Zenkaro.exe"),
            u"\"C:\\Program Files\\Zen\\Zenkaro\" /! \"%l\"");
  EXPECT_EQ(ShellVerbCommand(u"D:\\v1.2\\Zenkaro"),
            u"\"D:\\v1.2\\Zenkaro\" /! \"%l\"");
}

class ShellVerbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteTree("VisualBasic.Project");
    DeleteTree("VisualBasic.ProjectGroup");
    program_ = folder_.path() / "Program Files" / "ゼン カロ";
    fs::create_directories(program_);
  }
  void TearDown() override {
    DeleteTree("VisualBasic.Project");
    DeleteTree("VisualBasic.ProjectGroup");
  }
  TempFolder folder_;
  fs::path program_;
};

// The keys are the same for every program in the prefix, so the cases run
// in one test, one after the other.
TEST_F(ShellVerbTest, WritesAndRemovesTheVerbAsTheSwitchChanges) {
  // A switch stored as checked writes nothing at start-up; unchecking it
  // removes what was never written, quietly.
  uitest::WriteSettings(program_, "1200,1800", "",
                        "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,1");
  {
    Program p(program_);
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(CheckValue(p.ExtOption(kExtExplorerVerb)), 1);
    EXPECT_FALSE(KeyExists("VisualBasic.Project"));
    Click(p.ExtOption(kExtExplorerVerb));
    EXPECT_EQ(uitest::FindDialog(GetCurrentThreadId()), nullptr);
    EXPECT_TRUE(KeyExists("VisualBasic.Project\\shell"));
    EXPECT_TRUE(KeyExists("VisualBasic.ProjectGroup\\shell"));
    EXPECT_FALSE(KeyExists("VisualBasic.Project\\shell\\Zenkaro"));
    EXPECT_FALSE(KeyExists("VisualBasic.ProjectGroup\\shell\\Zenkaro"));
  }

  // Checking writes the four keys: the program's path quoted (its folder
  // has spaces), then " /! \"%l\"", in the ANSI code page, NUL counted.
  uitest::WriteSettings(program_, "1200,1800", "");
  Program p(program_);
  ASSERT_TRUE(p.Start());
  Click(p.ExtOption(kExtExplorerVerb));
  ASSERT_EQ(CheckValue(p.ExtOption(kExtExplorerVerb)), 1);
  std::string expected =
      ToAnsiText(u"\"" + uitest::Internal(program_) + u"\\Zenkaro\" /! \"%l\"");
  expected += '\0';
  for (const char* type : {"VisualBasic.Project", "VisualBasic.ProjectGroup"}) {
    std::string verb = std::string(type) + "\\shell\\Zenkaro";
    EXPECT_TRUE(KeyExists(verb.c_str())) << verb;
    DWORD kind = 0;
    std::string value;
    ASSERT_TRUE(DefaultValue((verb + "\\command").c_str(), &kind, &value));
    EXPECT_EQ(kind, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value, expected);
  }

  // Unchecking deletes both "command" and both "Zenkaro" keys.
  Click(p.ExtOption(kExtExplorerVerb));
  for (const char* type : {"VisualBasic.Project", "VisualBasic.ProjectGroup"}) {
    std::string shell = std::string(type) + "\\shell";
    EXPECT_TRUE(KeyExists(shell.c_str())) << shell;
    EXPECT_FALSE(KeyExists((shell + "\\Zenkaro").c_str())) << shell;
  }

  // Only a checked switch (1) registers; greyed (2) removes the verb.
  p.window().SetExtOption(kExtExplorerVerb, 2);
  EXPECT_FALSE(KeyExists("VisualBasic.Project\\shell\\Zenkaro"));
  EXPECT_FALSE(KeyExists("VisualBasic.ProjectGroup\\shell\\Zenkaro"));
}

// --- the result viewer
// ------------------------------------------------------------

TEST(TextViewerProbeTest, LiesInTempOrAtTheRootOfTheDrive) {
  EXPECT_EQ(TextViewerProbePath(u"C:\\t"), u"C:\\t\\ZENKARO.TXT");
  EXPECT_EQ(TextViewerProbePath(u"C:\\t\\"), u"C:\\t\\ZENKARO.TXT");
  EXPECT_EQ(TextViewerProbePath(u""), u"\\ZENKARO.TXT");
  EXPECT_EQ(
      ViewerCommandLine(u"C:\\Program Files\\ed\\ed.exe", u"C:\\a b\\x.ERR"),
      u"\"C:\\Program Files\\ed\\ed.exe\" \"C:\\a b\\x.ERR\"");
}

class ResultViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(uitest::SourceDir() / "examples", folder_.path(),
             fs::copy_options::recursive);
    uitest::RemoveResultFiles(folder_.path());
    uitest::WriteSettings(folder_.path(), "1200,1800",
                          ToUtf8(folder_.File("Sample\\Sample.vbp")));
    log_ = folder_.path() / "viewer.log";
    SetEnvironmentVariableW(L"ZK_FAKE_VIEWER_LOG", log_.wstring().c_str());
    viewer_ = uitest::Internal(uitest::FakeViewerExe());
  }
  void TearDown() override {
    for (const char* key : {".txt", ".csv", "ZkTestTxtFile", "ZkTestCsvFile"}) {
      DeleteTree(key);
    }
  }
  void Associate(const char* extension, const char* type) {
    SetDefault(extension, type);
    SetDefault(std::string(type) + "\\shell\\open\\command",
               ToAnsiText(u"\"" + viewer_ + u"\" \"%1\""));
  }
  // The command lines the stand-in viewer recorded, once `count` are there.
  std::vector<std::string> Logged(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) {
      lines.clear();
      std::ifstream in(log_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      Sleep(50);
    }
    return lines;
  }
  void RunAndShow(Program& p) {
    Click(p.Control(IDC_CMD_START));
    ASSERT_TRUE(PumpUntil(p.hwnd(), [&] { return !p.state().window.running; }));
    ASSERT_TRUE(IsWindowVisible(p.Control(IDC_CMD_SHOW)));
    Click(p.Control(IDC_CMD_SHOW));
  }
  TempFolder folder_;
  fs::path log_;
  Str viewer_;
};

// The associations and the probe file are shared by every program in the
// prefix, so the cases run in one test, one after the other.
TEST_F(ResultViewerTest, ShowOpensResultsInTheirViewers) {
  Associate(".txt", "ZkTestTxtFile");
  Associate(".csv", "ZkTestCsvFile");
  wchar_t temp[MAX_PATH];
  GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
  fs::path probe = fs::path(temp) / "ZENKARO.TXT";
  uitest::WriteAnsiFile(probe, {"old"});
  {
    Program p(folder_);
    ASSERT_TRUE(p.Start());
    RunAndShow(p);
    Str result = folder_.File("Sample\\Sample.ERR");
    ASSERT_EQ(p.state().window.result_path, result);
    // A list opens in the program of ".TXT" files, started with both paths
    // quoted; the probe file is made, used and deleted.
    Str found = p.window().viewer().viewer_program();
    EXPECT_TRUE(EndsWith(LowerAscii(found), u"zk_fake_viewer.exe"))
        << ToUtf8(found);
    std::vector<std::string> lines = Logged(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(FromUtf8(lines[0]), ViewerCommandLine(found, result));
    EXPECT_FALSE(fs::exists(probe));

    // A second show does not look again: the probe file stays untouched.
    uitest::WriteAnsiFile(probe, {"old"});
    Click(p.Control(IDC_CMD_SHOW));
    lines = Logged(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_TRUE(fs::exists(probe));
    fs::remove(probe);
  }
  {
    // With "~CSV" the result opens through the ".csv" association.
    Program p(folder_);
    ASSERT_TRUE(p.Start(u"/~CSV"));
    RunAndShow(p);
    Str result = folder_.File("Sample\\Sample.CSV");
    ASSERT_EQ(p.state().window.result_path, result);
    std::vector<std::string> lines = Logged(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(Contains(FromUtf8(lines[2]), result)) << lines[2];
    EXPECT_TRUE(p.window().viewer().viewer_program().empty());
  }
  // Without associations Notepad opens both kinds.
  DeleteTree(".txt");
  DeleteTree(".csv");
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  RunAndShow(p);
  EXPECT_EQ(p.window().viewer().viewer_program(), u"Notepad.exe");
  EXPECT_TRUE(uitest::CloseNotepadOn(u"Sample.ERR", 10000));
  Click(p.Option(15));  // a function list: a CSV file
  RunAndShow(p);
  EXPECT_TRUE(uitest::CloseNotepadOn(u"Sample.CSV", 10000));
}

// --- Zenkaro.exe as the verb and a batch start it
// --------------------------------

class ProgramProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(uitest::SourceDir() / "examples", folder_.path(),
             fs::copy_options::recursive);
    uitest::RemoveResultFiles(folder_.path());
    fs::copy_file(uitest::ZenkaroExe(), folder_.path() / "Zenkaro.exe");
    exe_ = folder_.File("Zenkaro.exe");
    sample_ = folder_.File("Sample\\Sample.vbp");
  }
  std::vector<std::string> Settings() {
    return uitest::ReadAnsiLines(folder_.path() / "ZENKARO.INI");
  }
  TempFolder folder_;
  Str exe_, sample_;
};

TEST_F(ProgramProcessTest, VerbStartChecksAtOnceAndStaysOpenWithTheCount) {
  uitest::WriteSettings(folder_.path(), "1200,1800", "");
  uitest::ChildProcess zenkaro(u"\"" + exe_ + u"\" /! \"" + sample_ + u"\"");
  ASSERT_TRUE(zenkaro.started());
  HWND window = nullptr;
  Str phase;
  for (int i = 0; i < 400; ++i) {
    window = uitest::FindProcessWindow(zenkaro.id(), L"ZenkaroMainWindow");
    if (window != nullptr) {
      phase = ControlText(GetDlgItem(window, IDC_LBL_PHASE));
      // The run's last steps (idle, then the Show button) can be seen one
      // at a time from another process: wait for the last of them.
      if (StartsWith(phase, u"エラー数 = ") &&
          ControlText(GetDlgItem(window, IDC_CMD_CANCEL)) == u"終了" &&
          IsWindowVisible(GetDlgItem(window, IDC_CMD_SHOW))) {
        break;
      }
    }
    Sleep(50);
  }
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(StartsWith(phase, u"エラー数 = ")) << ToUtf8(phase);
  EXPECT_NE(phase, u"エラー数 = 0");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDC_CMD_SHOW)));
  // Held inside the screen, where the settings placed it.
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_GE(r.top, 0);
  EXPECT_GE(r.left, 0);
  EXPECT_TRUE(fs::exists(folder_.path() / "Sample" / "Sample.ERR"));
  // Still open after a while; the close box ends it and saves the name.
  EXPECT_EQ(zenkaro.Wait(500), -1);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(zenkaro.Wait(20000), 0);
  std::vector<std::string> ini = Settings();
  ASSERT_GE(ini.size(), 8u);
  EXPECT_EQ(ini[3], "1200,1800");
  EXPECT_EQ(ini[4], "\"" + ToUtf8(sample_) + "\"");
  EXPECT_EQ(ini[7], "Recent1=" + ToUtf8(sample_));
}

TEST_F(ProgramProcessTest, BatchStartChecksOutOfSightEndsAndKeepsThePlace) {
  uitest::WriteSettings(folder_.path(), "1234,2345", "");
  uitest::ChildProcess zenkaro(u"\"" + exe_ + u"\" /L0 \"" + sample_ + u"\"");
  ASSERT_TRUE(zenkaro.started());
  EXPECT_EQ(zenkaro.Wait(60000), 1);  // the sample has findings
  EXPECT_TRUE(fs::exists(folder_.path() / "Sample" / "Sample.ERR"));
  std::vector<std::string> ini = Settings();
  ASSERT_GE(ini.size(), 8u);
  EXPECT_EQ(ini[3], "1234,2345");  // the place read at start-up
  EXPECT_EQ(ini[4], "\"" + ToUtf8(sample_) + "\"");
  EXPECT_EQ(ini[7], "Recent1=" + ToUtf8(sample_));
}

// A batch start ends with the status of its run, as the Linux program:
// 0 nothing found, 1 findings, 2 a message or an error. A window start (no
// project, or "/!") ends with 0 whatever its run found.
TEST_F(ProgramProcessTest, BatchStartEndsWithTheStatusOfItsRun) {
  uitest::WriteSettings(folder_.path(), "1200,1800", "");
  Str clean = uitest::Internal(uitest::WriteProject(
      folder_.path() / "Clean", "Clean", {{"Option Explicit"}}));
  fs::path broken_path = uitest::WriteProject(folder_.path() / "Broken",
                                              "Broken", {{"Option Explicit"}});
  {
    std::vector<std::string> vbp = uitest::ReadAnsiLines(broken_path);
    vbp.insert(vbp.begin() + 1, "Module=Gone; Gone.bas");
    uitest::WriteAnsiFile(broken_path, vbp);
  }
  Str broken = uitest::Internal(broken_path);
  static const struct {
    const char* what;
    const char16_t* options;
    int project;  // 0 the clean one, 1 the sample, 2 the one with a
                  // missing member (message 107), 3 none
    int status;
  } cases[] = {
      {"nothing found", u"", 0, 0},
      {"findings", u"", 1, 1},
      {"findings, function list", u"/L1 ", 1, 1},
      {"a message", u"", 2, 2},
      {"a message, silent", u"/~SILENT ", 2, 2},
  };
  const Str projects[] = {clean, sample_, broken};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::RemoveResultFiles(folder_.path());
    uitest::ChildProcess zenkaro(u"\"" + exe_ + u"\" " + Str(c.options) +
                                 u"\"" + projects[c.project] + u"\"");
    ASSERT_TRUE(zenkaro.started());
    int status = -1;
    for (int i = 0; i < 600 && status == -1; ++i) {
      if (HWND box = uitest::FindProcessDialog(zenkaro.id())) {
        EXPECT_TRUE(StartsWith(uitest::MessageBoxText(box),
                               u"ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = Gone.bas"));
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
      }
      status = zenkaro.Wait(100);
    }
    EXPECT_EQ(status, c.status);
  }

  // The window start keeps 0: "/!" with a project that has findings, and
  // no project at all, each closed by the close box.
  for (const Str& line :
       {u"\"" + exe_ + u"\" /! \"" + sample_ + u"\"", u"\"" + exe_ + u"\""}) {
    SCOPED_TRACE(ToUtf8(line));
    uitest::ChildProcess zenkaro(line);
    ASSERT_TRUE(zenkaro.started());
    HWND window = nullptr;
    for (int i = 0; i < 400; ++i) {
      window = uitest::FindProcessWindow(zenkaro.id(), L"ZenkaroMainWindow");
      if (window != nullptr &&
          ControlText(GetDlgItem(window, IDC_CMD_START)) == u"開 始" &&
          IsWindowEnabled(GetDlgItem(window, IDC_CMD_START))) {
        break;
      }
      Sleep(50);
    }
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(zenkaro.Wait(20000), 0);
  }
}

// A start-up failure shows its message from the process and ends it.
void ExpectStartupMessage(uitest::ChildProcess& zenkaro, const Str& message) {
  ASSERT_TRUE(zenkaro.started());
  HWND box = nullptr;
  for (int i = 0; i < 400 && box == nullptr; ++i) {
    box = uitest::FindProcessDialog(zenkaro.id());
    if (box == nullptr) Sleep(50);
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ControlText(box), u"ZENKARO");
  EXPECT_EQ(uitest::MessageBoxText(box), message);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  EXPECT_EQ(zenkaro.Wait(20000), 2);
}

TEST_F(ProgramProcessTest, WithoutItsSettingsFileTheProgramEndsWith109) {
  uitest::ChildProcess zenkaro(u"\"" + exe_ + u"\"");
  ExpectStartupMessage(zenkaro,
                       u"ZENKARO.INIが見つかりません。または内容が不正です.");
  EXPECT_FALSE(fs::exists(folder_.path() / "ZENKARO.INI"));
}

TEST_F(ProgramProcessTest, ABadOptionEndsWith110AndSavesNothing) {
  uitest::WriteSettings(folder_.path(), "1200,1800", "");
  auto before = Settings();
  uitest::ChildProcess zenkaro(u"\"" + exe_ + u"\" /O5");
  ExpectStartupMessage(zenkaro, u"予期せぬエラーが発生しました.");
  EXPECT_EQ(Settings(), before);
}

}  // namespace
}  // namespace zk
