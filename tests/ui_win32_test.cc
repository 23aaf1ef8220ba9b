// The real main window under Wine: its layout at the screen's resolution,
// the switches and their interlocks, the idle and running states, Stop and
// Esc, the marks, the project-name box (typing, drops, the recent list) and
// the Show button's rule. Each test starts its own window in this process
// and drives it with window messages.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, whose types they use:
#include <commctrl.h>

#include <atomic>
#include <thread>

#include "support/ui_win32_support.h"
#include "ui/fonts_win32.h"
#include "ui/layout_win32.h"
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

constexpr int kStart = IDC_CMD_START;
constexpr int kCancel = IDC_CMD_CANCEL;
constexpr int kShow = IDC_CMD_SHOW;
constexpr int kPhase = IDC_LBL_PHASE;

// Copies the sample projects of the repository into the folder, without
// result files a run of the examples may have left there.
void CopyExamples(const TempFolder& folder) {
  fs::copy(uitest::SourceDir() / "examples", folder.path(),
           fs::copy_options::recursive);
  uitest::RemoveResultFiles(folder.path());
}

// The place of a control in its parent's client area.
RECT ClientRect(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Presses Start and waits for the run to end (it runs inside the click).
void RunCheck(Program& p) {
  Click(p.Control(kStart));
  ASSERT_TRUE(PumpUntil(p.hwnd(), [&] { return !p.state().window.running; }));
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyExamples(folder_);
    uitest::WriteSettings(folder_.path(), "1200,1800",
                          ToUtf8(folder_.File("Sample\\Sample.vbp")));
  }
  Str Sample() { return folder_.File("Sample\\Sample.vbp"); }

  TempFolder folder_;
};

TEST_F(MainWindowTest, LaysOutTheDesignInTwipsAtTheScreensResolution) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  const Twips& t = p.window().twips();
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(t.dpi_x(), GetDeviceCaps(screen, LOGPIXELSX));
  EXPECT_EQ(t.dpi_y(), GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);

  RECT client;
  GetClientRect(p.hwnd(), &client);
  EXPECT_EQ(client.right, t.X(7995));
  EXPECT_EQ(client.bottom, t.Y(4530));
  LONG style = GetWindowLongW(p.hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_EQ(ControlText(p.hwnd()), u"ZENKARO Ver0.7");
  // Placed where the settings file put it: top 1200, left 1800 twips.
  RECT outer;
  GetWindowRect(p.hwnd(), &outer);
  EXPECT_EQ(outer.top, t.Y(1200));
  EXPECT_EQ(outer.left, t.X(1800));

  int count = 0;
  const ControlSpec* specs = MainWindowControls(&count);
  EXPECT_EQ(count, 34);
  for (int i = 0; i < count; ++i) {
    const ControlSpec& s = specs[i];
    HWND c = p.Control(s.id);
    ASSERT_NE(c, nullptr) << s.id;
    if (s.kind != ControlKind::kCombo) {
      EXPECT_EQ(ControlText(c), FromWide(s.caption)) << s.id;
    }
    RECT r = ClientRect(c);
    EXPECT_EQ(r.left, t.X(s.left)) << s.id;
    EXPECT_EQ(r.top, t.Y(s.top)) << s.id;
    if (s.kind == ControlKind::kCombo) {
      // Its height follows its font (300 twips with the designed one).
      EXPECT_EQ(r.right - r.left, t.X(s.width));
      EXPECT_NEAR(r.bottom - r.top, t.Y(s.height), 2);
      continue;
    }
    if (s.kind == ControlKind::kCheck) {
      // A check box grows when a substitute font needs more room.
      EXPECT_GE(r.right - r.left, t.X(s.width)) << s.id;
    } else {
      EXPECT_EQ(r.right - r.left, t.X(s.width)) << s.id;
    }
    EXPECT_EQ(r.bottom - r.top, t.Y(s.height)) << s.id;
    EXPECT_EQ(IsWindowVisible(c) != FALSE, s.visible) << s.id;
  }
  // The setting switches are drawn as buttons that stay pressed.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(GetWindowLongW(p.ExtOption(i), GWL_STYLE) & BS_PUSHLIKE);
  }
  EXPECT_FALSE(GetWindowLongW(p.Option(0), GWL_STYLE) & BS_PUSHLIKE);
  // Options 13 to 15 lie inside the options frame.
  RECT frame = ClientRect(p.Control(IDC_FRA_OPTION));
  RECT box = ClientRect(p.Option(13));
  EXPECT_EQ(box.left - frame.left, t.X(3120 + 240) - t.X(3120));
}

TEST_F(MainWindowTest, EveryCaptionFitsItsControl) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  int count = 0;
  const ControlSpec* specs = MainWindowControls(&count);
  HDC dc = GetDC(p.hwnd());
  for (int i = 0; i < count; ++i) {
    const ControlSpec& s = specs[i];
    Str caption;
    for (const wchar_t* c = s.caption; *c; ++c) {
      if (*c != L'&') caption += static_cast<char16_t>(*c);
    }
    if (caption.empty()) continue;
    HWND c = p.Control(s.id);
    HGDIOBJ old = SelectObject(
        dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
    SIZE extent;
    GetTextExtentPoint32W(dc, WidePtr(caption),
                          static_cast<int>(caption.size()), &extent);
    SelectObject(dc, old);
    RECT r;
    GetClientRect(c, &r);
    int room = r.right;
    if (s.kind == ControlKind::kCheck) {
      room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
    } else if (s.kind == ControlKind::kButton ||
               s.kind == ControlKind::kPushCheck) {
      room -= 4;
    } else if (s.kind == ControlKind::kFrame) {
      room -= 16;
    }
    EXPECT_LE(extent.cx, room) << ToUtf8(caption);
    EXPECT_LE(extent.cy, r.bottom) << ToUtf8(caption);
  }
  ReleaseDC(p.hwnd(), dc);
}

TEST_F(MainWindowTest, UsesTheNamedFontsOrAJapaneseFallback) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  const int dpi = p.window().twips().dpi_y();
  struct Case {
    HWND control;
    LONG height;
    LONG weight;
    bool italic;
  } cases[] = {
      {p.Control(kStart), -MulDiv(9, dpi, 72), FW_BOLD, false},
      {p.Control(kCancel), -MulDiv(9, dpi, 72), FW_BOLD, false},
      {p.Option(0), -MulDiv(9, dpi, 72), FW_NORMAL, false},
      {p.window().Mark(0), -MulDiv(825, dpi, 7200), FW_NORMAL, true},
      {p.window().Mark(14), -MulDiv(825, dpi, 7200), FW_NORMAL, true},
  };
  for (const Case& c : cases) {
    LOGFONTW font;
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(
                             SendMessageW(c.control, WM_GETFONT, 0, 0)),
                         sizeof(font), &font),
              0);
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfWeight, c.weight);
    EXPECT_EQ(font.lfItalic != 0, c.italic);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(std::wstring(font.lfFaceName), JapaneseFace());
  }
  // The face is the named one when present, else one the system has.
  HDC dc = GetDC(nullptr);
  HFONT font = CreateWindowFont(FontKind::kNormal, dpi);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE];
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(std::wstring(face), JapaneseFace());
}

TEST_F(MainWindowTest, MarksStandBesideTheirSwitchesHiddenAndRed) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  const Twips& t = p.window().twips();
  struct Case {
    int mark;
    int left, top;  // twips
  } cases[] = {{1, 90, 1245},
               {9, 90, 4125},
               {10, 3090, 1245},
               {13, 3090, 2325},
               {14, 3090, 2685}};
  for (const Case& c : cases) {
    HWND mark = p.window().Mark(c.mark);
    ASSERT_NE(mark, nullptr);
    RECT r = ClientRect(mark);
    EXPECT_EQ(r.left, t.X(c.left)) << c.mark;
    EXPECT_EQ(r.top, t.Y(c.top)) << c.mark;
    EXPECT_EQ(r.right - r.left, t.X(240)) << c.mark;
    EXPECT_EQ(ControlText(mark), u"NG");
    EXPECT_FALSE(IsWindowVisible(mark));
  }
  // Shown, a mark is drawn in pure red.
  p.window().ShowErrorMark(0, false);
  HWND mark = p.window().Mark(1);
  ASSERT_TRUE(IsWindowVisible(mark));
  RECT r;
  GetClientRect(mark, &r);
  HDC screen = GetDC(mark);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(mark, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
               PRF_CLIENT | PRF_ERASEBKGND);
  int red = 0;
  for (int y = 0; y < r.bottom; ++y) {
    for (int x = 0; x < r.right; ++x) {
      if (GetPixel(memory, x, y) == RGB(255, 0, 0)) ++red;
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(mark, screen);
  EXPECT_GT(red, 5);
}

TEST_F(MainWindowTest, FunctionListDisablesTheChecksAndKeepsTheirValues) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  int before[16];
  for (int k = 0; k < 16; ++k) before[k] = CheckValue(p.Option(k));
  Click(p.Option(15));  // "関数ﾘｽﾄの出力(&L)"
  EXPECT_EQ(CheckValue(p.Option(15)), 1);
  for (int k = 0; k <= 14; ++k) {
    EXPECT_FALSE(IsWindowEnabled(p.Option(k))) << k;
    EXPECT_EQ(CheckValue(p.Option(k)), before[k]) << k;
  }
  EXPECT_FALSE(IsWindowEnabled(p.ExtOption(0)));
  EXPECT_EQ(CheckValue(p.ExtOption(0)), 1);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(IsWindowEnabled(p.ExtOption(i)));
  EXPECT_TRUE(IsWindowEnabled(p.Option(15)));
  // A click on a disabled box does nothing.
  Click(p.Option(0));
  EXPECT_EQ(CheckValue(p.Option(0)), before[0]);

  // Unchecked again: all enabled, then the rule for option 13 (5 and 12
  // are checked, so 13 is enabled).
  Click(p.Option(15));
  for (int k = 0; k <= 14; ++k) EXPECT_TRUE(IsWindowEnabled(p.Option(k))) << k;
  EXPECT_TRUE(IsWindowEnabled(p.ExtOption(0)));
}

TEST_F(MainWindowTest, AccessKeysReachTheirControls) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  auto press_alt = [&](wchar_t key) {
    PostMessageW(p.Option(0), WM_SYSCHAR, key, 1 << 29);  // Alt held
    uitest::Pump(p.hwnd(), 100);
  };
  press_alt(L'l');  // "関数ﾘｽﾄの出力(&L)"
  EXPECT_EQ(CheckValue(p.Option(15)), 1);
  EXPECT_FALSE(IsWindowEnabled(p.Option(0)));
  press_alt(L'l');
  EXPECT_EQ(CheckValue(p.Option(15)), 0);
  press_alt(L'v');  // the label's key moves to the project-name box
  EXPECT_TRUE(GetFocus() == p.Combo() || GetFocus() == p.ComboEdit());
}

TEST_F(MainWindowTest, CaseOptionNeedsOneOfTheNameComparingChecks) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(CheckValue(p.Option(6)), 0);
  Click(p.Option(5));
  EXPECT_TRUE(IsWindowEnabled(p.Option(13)));  // 12 still checked
  Click(p.Option(12));
  EXPECT_FALSE(IsWindowEnabled(p.Option(13)));  // 5, 6 and 12 unchecked
  Click(p.Option(6));
  EXPECT_TRUE(IsWindowEnabled(p.Option(13)));
  Click(p.Option(6));
  EXPECT_FALSE(IsWindowEnabled(p.Option(13)));
  Click(p.Option(12));
  EXPECT_TRUE(IsWindowEnabled(p.Option(13)));
}

TEST_F(MainWindowTest, ARunShowsTheCountTheMarksAndTheShowButton) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(ControlText(p.Combo()), Sample());
  RunCheck(p);
  Str phase = ControlText(p.Control(kPhase));
  ASSERT_TRUE(StartsWith(phase, u"エラー数 = ")) << ToUtf8(phase);
  EXPECT_NE(phase, u"エラー数 = 0");
  EXPECT_TRUE(fs::exists(folder_.path() / "Sample" / "Sample.ERR"));
  EXPECT_EQ(ControlText(p.Control(kCancel)), u"終了");
  EXPECT_TRUE(IsWindowVisible(p.Control(kShow)));
  EXPECT_EQ(p.state().window.result_path, folder_.File("Sample\\Sample.ERR"));
  // The running-state labels are hidden again; the file name stays.
  EXPECT_FALSE(IsWindowVisible(p.Control(IDC_LBL_NOW_VBP)));
  EXPECT_FALSE(IsWindowVisible(p.Control(IDC_LBL_VBP_NAME)));
  EXPECT_EQ(ControlText(p.Control(IDC_LBL_VBP_NAME)), u"Sample.vbp");
  // The sample reports every kind but 6 and 10 (switched off).
  for (int mark = 1; mark <= 14; ++mark) {
    bool expected = mark != 7 && mark != 11;
    EXPECT_EQ(IsWindowVisible(p.window().Mark(mark)) != FALSE, expected)
        << mark;
  }
  EXPECT_EQ(p.window().beeps, 1);  // the end of the run
  // The marks stay although the run put the name back into the box.
  EXPECT_EQ(SendMessageW(p.Combo(), CB_GETCOUNT, 0, 0), 1);

  // The next run takes them off as it starts: a clean project shows none.
  fs::path clean = uitest::WriteProject(folder_.path() / "Clean", "Clean",
                                        {{"Option Explicit"}});
  p.window().SetExtOption(kExtModuleVariables, 0);
  // Picking the name would hide the marks itself: set it while a run is
  // being started, as the run does with its own changes.
  p.state().window.start_pressed = true;
  p.window().SetProjectName(uitest::Internal(clean));
  p.state().window.start_pressed = false;
  ASSERT_TRUE(IsWindowVisible(p.window().Mark(1)));
  RunCheck(p);
  EXPECT_EQ(ControlText(p.Control(kPhase)), u"エラー数 = 0");
  for (int mark = 1; mark <= 14; ++mark) {
    EXPECT_FALSE(IsWindowVisible(p.window().Mark(mark))) << mark;
  }
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));  // nothing to show
}

TEST_F(MainWindowTest, SilentRunsEndWithoutABeep) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  Click(p.ExtOption(1));  // "静 音"
  ASSERT_EQ(CheckValue(p.ExtOption(1)), 1);
  RunCheck(p);
  EXPECT_EQ(p.window().beeps, 0);
}

TEST_F(MainWindowTest, EditingTheNameTakesTheResultsOffTheWindow) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  RunCheck(p);
  ASSERT_TRUE(IsWindowVisible(p.Control(kShow)));
  ASSERT_TRUE(IsWindowVisible(p.window().Mark(1)));
  HWND edit = p.ComboEdit();
  ASSERT_NE(edit, nullptr);
  int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, end, end);
  uitest::Type(edit, u"x");
  EXPECT_EQ(p.state().window.project_name, Sample() + u"x");
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));
  EXPECT_EQ(ControlText(p.Control(kPhase)), u"");
  for (int mark = 1; mark <= 14; ++mark) {
    EXPECT_FALSE(IsWindowVisible(p.window().Mark(mark))) << mark;
  }
}

TEST_F(MainWindowTest, PickingARecentEntryTakesTheResultsOffTheWindow) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  RunCheck(p);
  ASSERT_TRUE(IsWindowVisible(p.window().Mark(1)));
  SendMessageW(p.Combo(), CB_SETCURSEL, 0, 0);
  SendMessageW(p.hwnd(), WM_COMMAND,
               MAKEWPARAM(IDC_CBO_VBP_FILE_NAME, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(p.Combo()));
  EXPECT_FALSE(IsWindowVisible(p.window().Mark(1)));
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));
  EXPECT_EQ(p.state().window.project_name, Sample());
}

TEST_F(MainWindowTest, EnterStartsARunAndEscClosesTheIdleWindow) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  HWND edit = p.ComboEdit();
  SetFocus(edit);
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(PumpUntil(p.hwnd(), [&] {
    return StartsWith(ControlText(p.Control(kPhase)), u"エラー数 = ");
  }));
  ASSERT_TRUE(PumpUntil(p.hwnd(), [&] { return !p.state().window.running; }));
  // The run left the focus on the stop button.
  PostMessageW(p.Control(kCancel), WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(PumpUntil(p.hwnd(), [&] { return p.window().closed(); }));
  // Closing saved the settings: the name is the project-name line.
  std::vector<std::string> ini =
      uitest::ReadAnsiLines(folder_.path() / "ZENKARO.INI");
  ASSERT_GE(ini.size(), 6u);
  EXPECT_EQ(ini[4], "\"" + ToUtf8(Sample()) + "\"");
  EXPECT_EQ(ini[7], "Recent1=" + ToUtf8(Sample()));
}

// A project big enough that a run lasts several seconds under Wine.
fs::path WriteLargeProject(const fs::path& folder, int modules, int procs) {
  std::vector<std::vector<std::string>> sources;
  for (int m = 0; m < modules; ++m) {
    std::vector<std::string> lines = {"Option Explicit"};
    for (int i = 0; i < procs; ++i) {
      std::string name = "P" + std::to_string(i);
      lines.push_back("Public Sub " + name + "(ByVal n As Long)");
      lines.push_back("    Dim unused" + std::to_string(i) + " As Long");
      for (int j = 0; j < 8; ++j) {
        lines.push_back("    Debug.Print Left(\"abc\", n) & CStr(n + " +
                        std::to_string(j) + ")");
      }
      lines.push_back("End Sub");
    }
    sources.push_back(std::move(lines));
  }
  return uitest::WriteProject(folder, "Large", sources);
}

TEST_F(MainWindowTest, StopEndsARunAtTheNextLineAndEscWaitsForIdle) {
  constexpr int kModules = 100, kProcedures = 400;
  fs::path large =
      WriteLargeProject(folder_.path() / "Large", kModules, kProcedures);
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  p.window().SetProjectName(uitest::Internal(large));
  HWND start = p.Control(kStart);
  HWND cancel = p.Control(kCancel);

  // Observed from another thread while the run works: only Stop and Help
  // can be used; Esc does nothing; a click on "中断" stops the run.
  std::atomic<bool> saw_running{false};
  std::atomic<int> enabled_while_running{0};
  Str caption_while_running;
  std::thread observer([&] {
    for (int i = 0; i < 2000 && IsWindowEnabled(start); ++i) Sleep(5);
    if (IsWindowEnabled(start)) return;
    saw_running = true;
    Sleep(50);
    caption_while_running = ControlText(cancel);
    for (int id : {IDC_CBO_VBP_FILE_NAME, IDC_CMD_FIND_FILE, IDC_CMD_START,
                   IDC_LBL_VBP_FILE_NAME}) {
      if (IsWindowEnabled(p.Control(id))) ++enabled_while_running;
    }
    for (int k = 0; k < 16; ++k) {
      if (IsWindowEnabled(p.Option(k))) ++enabled_while_running;
    }
    for (int k = 0; k < 4; ++k) {
      if (IsWindowEnabled(p.ExtOption(k))) ++enabled_while_running;
    }
    if (!IsWindowEnabled(cancel) || !IsWindowEnabled(p.Control(IDC_CMD_HELP)) ||
        !IsWindowVisible(p.Control(IDC_LBL_NOW_VBP)) ||
        !IsWindowVisible(p.Control(IDC_LBL_S_TITLE))) {
      enabled_while_running = -100;
    }
    PostMessageW(cancel, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(p.hwnd(), WM_COMMAND, IDCANCEL, 0);
    Sleep(50);
    PostMessageW(cancel, BM_CLICK, 0, 0);
  });
  DWORD started = GetTickCount();
  Click(start);
  DWORD took = GetTickCount() - started;
  observer.join();

  ASSERT_TRUE(saw_running) << "the run ended before it was seen running";
  EXPECT_EQ(caption_while_running, u"中断");
  EXPECT_EQ(enabled_while_running, 0);
  EXPECT_FALSE(p.window().closed()) << "Esc closed the window during a run";
  EXPECT_FALSE(p.state().window.running);
  EXPECT_EQ(ControlText(cancel), u"終了");
  // The stop came 0.1 s into a run of seconds: each procedure has nine
  // findings, and not one procedure in nine was reached.
  Str phase = ControlText(p.Control(kPhase));
  int count = -1;
  ASSERT_TRUE(StartsWith(phase, u"エラー数 = ")) << ToUtf8(phase);
  ASSERT_TRUE(ParseDecimal(StrView(phase).substr(7), &count));
  EXPECT_LT(count, kModules * kProcedures);
  EXPECT_LT(took, 20000u);
  EXPECT_FALSE(p.state().session.cancel_requested);

  // Idle again, Esc ends the program.
  PostMessageW(cancel, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(PumpUntil(p.hwnd(), [&] { return p.window().closed(); }));
}

TEST_F(MainWindowTest, CloseBoxDuringARunStopsItAndThenCloses) {
  fs::path large = WriteLargeProject(folder_.path() / "Large", 40, 200);
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  p.window().SetProjectName(uitest::Internal(large));
  HWND start = p.Control(kStart);
  std::thread closer([&] {
    for (int i = 0; i < 2000 && IsWindowEnabled(start); ++i) Sleep(5);
    Sleep(200);
    PostMessageW(p.hwnd(), WM_CLOSE, 0, 0);
  });
  Click(start);
  closer.join();
  EXPECT_TRUE(PumpUntil(nullptr, [&] { return p.window().closed(); }));
}

TEST_F(MainWindowTest, AfterAFunctionListRunTheChecksAreDisabledAgain) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  Click(p.Option(15));
  RunCheck(p);
  EXPECT_TRUE(StartsWith(ControlText(p.Control(kPhase)), u"関数の数 = "));
  for (int k = 0; k <= 14; ++k) EXPECT_FALSE(IsWindowEnabled(p.Option(k))) << k;
  EXPECT_FALSE(IsWindowEnabled(p.ExtOption(0)));
  EXPECT_TRUE(IsWindowEnabled(p.Option(15)));
  EXPECT_TRUE(IsWindowEnabled(p.Control(kStart)));
  EXPECT_TRUE(fs::exists(folder_.path() / "Sample" / "Sample.CSV"));
}

// --- the project-name box ---------------------------------------------------

TEST_F(MainWindowTest, DroppedFilesSetTheNameOrBeep) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  HWND combo = p.Combo();
  Str group = folder_.File("sub dir\\Group.vbg");
  uitest::DropFiles(combo, {group});
  EXPECT_EQ(ControlText(combo), group);
  EXPECT_EQ(p.state().window.project_name, group);
  EXPECT_EQ(p.window().beeps, 0);

  uitest::DropFiles(combo, {folder_.File("Sample\\frmMain.frm")});
  EXPECT_EQ(ControlText(combo), group);
  EXPECT_EQ(p.window().beeps, 1);

  Str first = folder_.File("a.VBP");
  uitest::DropFiles(combo, {first, folder_.File("b.vbp")});
  EXPECT_EQ(ControlText(combo), first);

  uitest::DropFiles(combo, {});
  EXPECT_EQ(ControlText(combo), first);
  EXPECT_EQ(p.window().beeps, 1);

  Click(p.ExtOption(1));  // silent: another type changes nothing, quietly
  uitest::DropFiles(combo, {folder_.File("x.txt")});
  EXPECT_EQ(p.window().beeps, 1);
  EXPECT_EQ(ControlText(combo), first);
}

TEST_F(MainWindowTest, TheRecentListKeepsEightNamesNewestFirst) {
  std::vector<Str> projects;
  for (int i = 1; i <= 9; ++i) {
    std::string name = "P" + std::to_string(i);
    projects.push_back(uitest::Internal(uitest::WriteProject(
        folder_.path() / name, name, {{"Option Explicit"}})));
  }
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  auto entries = [&] {
    std::vector<Str> list;
    int n = static_cast<int>(SendMessageW(p.Combo(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[MAX_PATH];
      SendMessageW(p.Combo(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      list.push_back(FromWide(text));
    }
    return list;
  };
  auto run = [&](const Str& name) {
    p.window().SetProjectName(name);
    RunCheck(p);
  };
  run(projects[0]);
  run(projects[0]);
  EXPECT_EQ(entries(), std::vector<Str>({projects[0]}));
  for (int i = 1; i < 9; ++i) run(projects[i]);
  std::vector<Str> expected(projects.rbegin(), projects.rbegin() + 8);
  EXPECT_EQ(entries(), expected);  // the first one dropped out
  // The same path in other letters is another entry.
  run(UpperAscii(projects[5]));
  EXPECT_EQ(entries().front(), UpperAscii(projects[5]));
  EXPECT_EQ(entries()[1], projects[8]);
  EXPECT_EQ(entries().size(), 8u);
  EXPECT_EQ(ControlText(p.Combo()), UpperAscii(projects[5]));
}

TEST_F(MainWindowTest, AnEmptyNameShowsMessage100AndListsAnEmptyEntry) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  p.window().SetProjectName(u"  ");
  Str text, title;
  DialogWatcher watcher([&](HWND dialog) {
    text = uitest::MessageBoxText(dialog);
    title = ControlText(dialog);
    return IDOK;
  });
  RunCheck(p);
  EXPECT_TRUE(watcher.answered());
  EXPECT_EQ(text, u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(VBP/VBG)を絶対ﾊﾟｽ名で指定してください.");
  EXPECT_EQ(title, u"ZENKARO");
  EXPECT_EQ(ControlText(p.Combo()), u"");
  ASSERT_EQ(SendMessageW(p.Combo(), CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(p.Combo(), CB_GETLBTEXTLEN, 0, 0), 0);
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));
  EXPECT_EQ(p.window().beeps, 2);  // the message and the end of the run
}

// --- the Show button ------------------------------------------------------

TEST_F(MainWindowTest, ShowButtonFollowsTheProjectsAndTheFixedLog) {
  // A group of two projects, the fixed log on from the settings file.
  Str group = folder_.File("SampleGroup.vbg");
  uitest::WriteSettings(folder_.path(), "1200,1800", ToUtf8(group),
                        "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,1,0",
                        ToUtf8(folder_.internal()));
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  RunCheck(p);
  EXPECT_NE(ControlText(p.Control(kPhase)), u"エラー数 = 0");
  EXPECT_TRUE(IsWindowVisible(p.Control(kShow)));  // one fixed result file
  EXPECT_EQ(p.state().window.result_path, folder_.internal() + u"ZENKARO.ERR");
  EXPECT_TRUE(fs::exists(folder_.path() / "ZENKARO.ERR"));
  EXPECT_FALSE(fs::exists(folder_.path() / "Sample" / "Sample.ERR"));

  // Without it every project has its own result file: no button.
  Click(p.ExtOption(kExtFixedLog));
  ASSERT_EQ(CheckValue(p.ExtOption(kExtFixedLog)), 0);
  RunCheck(p);
  EXPECT_NE(ControlText(p.Control(kPhase)), u"エラー数 = 0");
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));
  EXPECT_TRUE(fs::exists(folder_.path() / "Sample" / "Sample.ERR"));
  EXPECT_TRUE(fs::exists(folder_.path() / "Tools" / "Tools.ERR"));
}

TEST_F(MainWindowTest, ShowButtonAfterAFunctionListWithoutProcedures) {
  fs::path empty = uitest::WriteProject(folder_.path() / "Empty", "Empty",
                                        {{"Option Explicit"}});
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  p.window().SetProjectName(uitest::Internal(empty));
  RunCheck(p);
  EXPECT_EQ(ControlText(p.Control(kPhase)), u"エラー数 = 0");
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));
  Click(p.Option(15));
  RunCheck(p);
  EXPECT_EQ(ControlText(p.Control(kPhase)), u"関数の数 = 0");
  EXPECT_TRUE(IsWindowVisible(p.Control(kShow)));
}

}  // namespace
}  // namespace zk
