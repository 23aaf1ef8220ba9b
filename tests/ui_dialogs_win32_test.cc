// The window's dialogs under Wine, answered by the test itself from a
// watcher thread: the project file dialog of the browse button, the folder
// dialog of the fixed log with its title, initial selection and tooltip,
// the message box, and the help viewer opened by Help and F1.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, whose types they use:
#include <commctrl.h>
#include <shlobj.h>

#include "support/ui_win32_support.h"
#include "ui/fixed_folder_win32.h"
#include "ui/project_entry_win32.h"
#include "ui/resource.h"
#include "ui/win32_text_win32.h"

namespace zk {
namespace {

using uitest::CheckValue;
using uitest::Click;
using uitest::ControlText;
using uitest::DialogWatcher;
using uitest::Program;
using uitest::PumpUntil;
using uitest::TempFolder;
namespace fs = std::filesystem;

constexpr int kFileNameCombo = 0x47c;  // cmb13 of the file dialog
constexpr int kFileNameEdit = 0x480;   // edt1 (older dialogs)
constexpr int kFileTypes = 0x470;      // cmb1
constexpr int kFolderTree = 0x3741;
constexpr int kFolderTitle = 0x3742;

// The text of a window of the test thread, asked from the watcher thread
// (the thread answers while its dialog runs).
Str AskedText(HWND window) {
  wchar_t text[1024] = {};
  DWORD_PTR ignored;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                      SMTO_NORMAL, 5000, &ignored);
  return FromWide(text);
}

HWND FileNameField(HWND dialog) {
  HWND field = GetDlgItem(dialog, kFileNameCombo);
  return field != nullptr ? field : GetDlgItem(dialog, kFileNameEdit);
}

Str TreeSelection(HWND dialog) {
  HWND tree = GetDlgItem(dialog, kFolderTree);
  auto item = reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (item == nullptr) return Str();
  wchar_t text[MAX_PATH] = {};
  TVITEMW tv = {};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return FromWide(text);
}

// Lists a folder and its parents, as the program does before its dialog
// (Wine's folder tree misses folders made since it last listed them).
void ListFolderAndParents(const fs::path& folder) {
  for (fs::path p = folder; p.has_relative_path(); p = p.parent_path()) {
    std::error_code ignored;
    for (auto it = fs::directory_iterator(p, ignored);
         it != fs::directory_iterator(); it.increment(ignored)) {
    }
  }
}

// --- the project file dialog -------------------------------------------------

TEST(ProjectFileBufferTest, HoldsTheTextThenOneNulThenSpaces) {
  std::string buffer = ProjectFileBuffer(u"C:\\p\\a.vbp");
  ASSERT_EQ(buffer.size(), 255u);
  EXPECT_EQ(buffer.substr(0, 11), "C:\\p\\a.vbp" + std::string(1, '\0'));
  EXPECT_EQ(buffer.substr(11, 243), std::string(243, ' '));
  EXPECT_EQ(buffer.back(), '\0');
  // 254 characters or more: the first 254 and no NUL before the end.
  std::string full = ProjectFileBuffer(Str(300, u'x'));
  EXPECT_EQ(full, std::string(254, 'x') + std::string(1, '\0'));
  // Double-byte characters keep their 254 characters.
  std::string kanji = ProjectFileBuffer(u"C:\\資料\\a.vbp");
  EXPECT_EQ(kanji.size(), 257u);
  EXPECT_EQ(ProjectFileFromBuffer(kanji.substr(0, 256)), u"C:\\資料\\a.vbp");
}

TEST(ProjectFileBufferTest, ReturnedNameIsTrimmedAndCutAtTheFirstNul) {
  EXPECT_EQ(ProjectFileFromBuffer(std::string("  C:\\b.vbp\0C:\\old  ", 19)),
            u"C:\\b.vbp");
  EXPECT_EQ(ProjectFileFromBuffer("C:\\b c.vbp   "), u"C:\\b c.vbp");
  EXPECT_TRUE(IsProjectFileName(u"C:\\x\\App.Vbg"));
  EXPECT_TRUE(IsProjectFileName(u"C:\\x\\app.vbp"));
  EXPECT_FALSE(IsProjectFileName(u"C:\\x\\frmMain.frm"));
  EXPECT_FALSE(IsProjectFileName(u"C:\\x\\a.vbpx"));
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(uitest::SourceDir() / "examples", folder_.path(),
             fs::copy_options::recursive);
    uitest::RemoveResultFiles(folder_.path());
    uitest::WriteSettings(folder_.path(), "1200,1800",
                          ToUtf8(folder_.File("Sample\\Sample.vbp")));
  }
  TempFolder folder_;
};

TEST_F(DialogTest, BrowseButtonSetsTheChosenProjectFile) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  p.window().ShowErrorMark(0, false);
  Str tools = folder_.File("Tools\\Tools.vbp");
  Str title, initial, filter;
  {
    DialogWatcher watcher([&](HWND dialog) {
      title = ControlText(dialog);
      initial = AskedText(FileNameField(dialog));
      wchar_t first[128] = {};
      SendMessageW(GetDlgItem(dialog, kFileTypes), CB_GETLBTEXT, 0,
                   reinterpret_cast<LPARAM>(first));
      filter = FromWide(first);
      SetWindowTextW(FileNameField(dialog), WidePtr(tools));
      return IDOK;
    });
    Click(p.Control(IDC_CMD_FIND_FILE));
    EXPECT_TRUE(watcher.answered());
  }
  EXPECT_EQ(title, u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙの指定");
  EXPECT_TRUE(EndsWith(initial, u"Sample.vbp")) << ToUtf8(initial);
  EXPECT_EQ(filter, u"ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.VBP/*.VBG)");
  EXPECT_EQ(ControlText(p.Combo()), tools);
  EXPECT_EQ(p.state().window.project_name, tools);
  // Setting the text is a change: the marks are gone.
  EXPECT_FALSE(IsWindowVisible(p.window().Mark(1)));
}

TEST_F(DialogTest, CancellingTheBrowseDialogKeepsTheName) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  Str before = ControlText(p.Combo());
  DialogWatcher watcher([&](HWND) { return IDCANCEL; });
  Click(p.Control(IDC_CMD_FIND_FILE));
  EXPECT_TRUE(watcher.answered());
  EXPECT_EQ(ControlText(p.Combo()), before);
}

// --- the fixed log folder
// ------------------------------------------------------

class FixedFolderDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Wine's folder tree cannot select a folder whose parent changed since
    // it was listed, and TEMP changes all the time while other tests run:
    // the folders to choose lie at the root of the drive.
    fs::create_directories(roots_.path() / "logs");
    fs::create_directories(roots_.path() / "other");
    logs_ = roots_.File("logs\\");
    other_ = roots_.File("other");
    uitest::WriteSettings(folder_.path(), "1200,1800", "",
                          "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
                          ToUtf8(logs_));
    ListFolderAndParents(roots_.path() / "other");
  }
  // Clicks the fixed-log switch and answers the folder dialog with act.
  void ClickFixedLog(Program& p, std::function<int(HWND)> act) {
    DialogWatcher watcher(act);
    Click(p.ExtOption(kExtFixedLog));
    EXPECT_TRUE(watcher.answered());
  }
  Str Tooltip(Program& p) {
    return uitest::TooltipText(p.window().tooltip(), p.hwnd(),
                               p.ExtOption(kExtFixedLog));
  }
  uitest::TempFolder roots_{"C:\\"};
  Str logs_, other_;
};

TEST_F(FixedFolderDialogTest, OpensOnTheFolderAndKeepsItOnOk) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  // The folder check ran at start-up: the tooltip shows the folder.
  EXPECT_EQ(Tooltip(p), logs_);
  EXPECT_EQ(CheckValue(p.ExtOption(kExtFixedLog)), 0);
  Str title, selected;
  ClickFixedLog(p, [&](HWND dialog) {
    title = ControlText(GetDlgItem(dialog, kFolderTitle));
    selected = TreeSelection(dialog);
    return IDOK;
  });
  EXPECT_EQ(title,
            u"固定ｴﾗｰﾌｧｲﾙ出力先ﾌｫﾙﾀﾞを選択してください。\r\n"
            u"ｷｬﾝｾﾙ時の設定=\"" +
                logs_ + u"\"");
  EXPECT_EQ(selected, u"logs");
  // OK on the initial selection returns the same folder.
  EXPECT_EQ(p.state().fixed_log_folder, logs_);
  EXPECT_EQ(Tooltip(p), logs_);
  EXPECT_EQ(CheckValue(p.ExtOption(kExtFixedLog)), 1);
}

TEST_F(FixedFolderDialogTest, AChosenFolderGetsItsBackslashAndTheTooltip) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  const Str& other = other_;
  ClickFixedLog(p, [&](HWND dialog) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                 reinterpret_cast<LPARAM>(WidePtr(other)));
    return TreeSelection(dialog) == u"other" ? IDOK : 0;
  });
  EXPECT_EQ(p.state().fixed_log_folder, other + u"\\");
  EXPECT_EQ(Tooltip(p), other + u"\\");

  // Unchecking clears the tooltip and keeps the folder.
  Click(p.ExtOption(kExtFixedLog));
  EXPECT_EQ(Tooltip(p), u"");
  EXPECT_EQ(p.state().fixed_log_folder, other + u"\\");

  // Checked again, the dialog offers that folder; cancel keeps it.
  Str title;
  ClickFixedLog(p, [&](HWND dialog) {
    title = ControlText(GetDlgItem(dialog, kFolderTitle));
    return IDCANCEL;
  });
  EXPECT_TRUE(EndsWith(title, u"=\"" + other + u"\\\"")) << ToUtf8(title);
  EXPECT_EQ(p.state().fixed_log_folder, other + u"\\");
  EXPECT_EQ(Tooltip(p), other + u"\\");

  // The folder is saved with the settings.
  p.window().Close();
  std::vector<std::string> ini =
      uitest::ReadAnsiLines(folder_.path() / "ZENKARO.INI");
  ASSERT_GE(ini.size(), 7u);
  EXPECT_EQ(ini[6], "FixPath=" + ToUtf8(other) + "\\");
}

TEST_F(FixedFolderDialogTest,
       AFolderGoneSinceStartUpIsReplacedBeforeTheDialog) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(Tooltip(p), logs_);
  fs::remove_all(roots_.path() / "logs");
  wchar_t temp[MAX_PATH];
  GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
  Str fallback = FromWide(temp);
  if (!EndsWith(fallback, u"\\")) fallback += u"\\";
  // While the dialog is open the tooltip already names the folder that
  // stays in effect, the same one the title names.
  Str title, tooltip_during;
  ClickFixedLog(p, [&](HWND dialog) {
    title = ControlText(GetDlgItem(dialog, kFolderTitle));
    tooltip_during = Tooltip(p);
    return IDCANCEL;
  });
  EXPECT_TRUE(EndsWith(title, u"=\"" + fallback + u"\"")) << ToUtf8(title);
  EXPECT_EQ(tooltip_during, fallback);
  EXPECT_EQ(p.state().fixed_log_folder, fallback);
  EXPECT_EQ(Tooltip(p), fallback);
}

TEST_F(FixedFolderDialogTest, AMissingFolderFallsBackToTempWithoutADialog) {
  fs::remove_all(folder_.path() / "logs");
  Program p(folder_);
  ASSERT_TRUE(p.Start(u"/K1 " + folder_.File("gone")));
  // Start-up: no dialog; the missing folder became TEMP.
  wchar_t temp[MAX_PATH];
  GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
  Str expected = FromWide(temp);
  if (!EndsWith(expected, u"\\")) expected += u"\\";
  EXPECT_EQ(CheckValue(p.ExtOption(kExtFixedLog)), 1);
  EXPECT_EQ(p.state().fixed_log_folder, expected);
  EXPECT_EQ(Tooltip(p), expected);
  EXPECT_EQ(uitest::FindDialog(GetCurrentThreadId()), nullptr);
}

// --- message boxes and help
// ------------------------------------------------------

TEST_F(DialogTest, MessageBoxesAreTitledZenkaroWithOnlyOk) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  bool has_ok = false, has_cancel = true, icon_shown = true;
  Str title, text;
  DialogWatcher watcher([&](HWND dialog) {
    title = ControlText(dialog);
    text = uitest::MessageBoxText(dialog);
    has_ok = GetDlgItem(dialog, IDOK) != nullptr;
    has_cancel = GetDlgItem(dialog, IDCANCEL) != nullptr &&
                 IsWindowVisible(GetDlgItem(dialog, IDCANCEL));
    HWND icon = GetDlgItem(dialog, 0x440);  // the message box's icon
    icon_shown = icon != nullptr && IsWindowVisible(icon) &&
                 SendMessageW(icon, STM_GETICON, 0, 0) != 0;
    return IDOK;
  });
  p.window().ShowMessageBox(u"ﾃｽﾄ\r\n2行目");
  EXPECT_TRUE(watcher.answered());
  EXPECT_EQ(title, u"ZENKARO");
  EXPECT_EQ(text, u"ﾃｽﾄ\r\n2行目");
  EXPECT_TRUE(has_ok);
  EXPECT_FALSE(has_cancel);
  EXPECT_FALSE(icon_shown);
}

class HelpTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (uitest::HelpFile().empty()) {
      GTEST_SKIP() << "the build made no Zenkaro.chm (chmcmd missing)";
    }
    fs::copy_file(uitest::HelpFile(), folder_.path() / "Zenkaro.chm");
  }
  void TearDown() override {
    HWND help = HelpWindow();
    if (help != nullptr) PostMessageW(help, WM_CLOSE, 0, 0);
  }
  static HWND HelpWindow() {
    return uitest::FindProcessWindow(GetCurrentProcessId(), L"HH Parent");
  }
};

TEST_F(HelpTest, HelpButtonOpensTheHelpFileBesideTheProgram) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  EXPECT_EQ(p.state().help_file, folder_.internal() + u"Zenkaro.chm");
  ASSERT_EQ(HelpWindow(), nullptr);
  Click(p.Control(IDC_CMD_HELP));
  ASSERT_TRUE(PumpUntil(p.hwnd(), [] { return HelpWindow() != nullptr; }));
  EXPECT_EQ(ControlText(HelpWindow()), u"ZENKARO ヘルプ");
}

TEST_F(HelpTest, F1AnywhereInTheWindowOpensTheHelp) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  // F1 arrives as WM_HELP from the focused control up to the window.
  HELPINFO info = {};
  info.cbSize = sizeof(info);
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = p.Option(3);
  SendMessageW(p.Option(3), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_TRUE(PumpUntil(p.hwnd(), [] { return HelpWindow() != nullptr; }));
  PostMessageW(HelpWindow(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil(p.hwnd(), [] { return HelpWindow() == nullptr; }));

  // The key itself: the system turns F1 into WM_HELP for the focused
  // control. Input goes to the foreground window, which other programs
  // may hold for a moment: a few tries.
  bool opened = false;
  for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
    SetForegroundWindow(p.hwnd());
    SetFocus(p.Option(0));
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    opened = PumpUntil(
        p.hwnd(), [] { return HelpWindow() != nullptr; }, 2000);
  }
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace zk
