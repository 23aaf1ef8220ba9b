// The real main window under Wine driven as a user drives it: keys and
// clicks sent as input of the desktop (SendInput), which the system hands to
// the foreground window and its focused control, through the window's own
// message handling. Input goes to whatever window is in front, so these
// suites (named UserInput*) run alone, never beside another test.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <thread>

#include "support/ui_win32_support.h"
#include "ui/layout_win32.h"
#include "ui/resource.h"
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

constexpr int kShow = IDC_CMD_SHOW;
constexpr int kPhase = IDC_LBL_PHASE;

INPUT Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

void Send(std::vector<INPUT> keys) {
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// Letters and digits as a user types them: key down, key up, no Shift.
void TypeKeys(const std::string& text) {
  std::vector<INPUT> keys;
  for (char c : text) {
    WORD vk = static_cast<WORD>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    keys.push_back(Key(vk, false));
    keys.push_back(Key(vk, true));
  }
  Send(keys);
}

// Alt held while the letter is pressed.
void AltKey(char letter) {
  WORD vk = static_cast<WORD>(letter);
  Send(
      {Key(VK_MENU, false), Key(vk, false), Key(vk, true), Key(VK_MENU, true)});
}

void PressKey(WORD vk) { Send({Key(vk, false), Key(vk, true)}); }

// Brings the window to the front, where input of the desktop goes.
bool BringToFront(Program& p) {
  SetForegroundWindow(p.hwnd());
  return PumpUntil(
      p.hwnd(), [&] { return GetForegroundWindow() == p.hwnd(); }, 5000);
}

// Processes the window's messages until the input has done what it should,
// then a little longer for anything else the same keys would have done.
bool PumpFor(Program& p, const std::function<bool()>& done) {
  bool ok = PumpUntil(p.hwnd(), done, 5000);
  uitest::Pump(p.hwnd(), 100);  // whatever else the keys would have done
  return ok;
}

void RunCheck(Program& p) {
  Click(p.Control(IDC_CMD_START));
  ASSERT_TRUE(PumpUntil(p.hwnd(), [&] { return !p.state().window.running; }));
}

bool AnyMarkVisible(Program& p) {
  for (int mark = 1; mark <= 14; ++mark) {
    if (IsWindowVisible(p.window().Mark(mark))) return true;
  }
  return false;
}

class UserInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(uitest::SourceDir() / "examples", folder_.path(),
             fs::copy_options::recursive);
    uitest::RemoveResultFiles(folder_.path());
    // A fixed-log folder that exists: the saved file keeps it as it is.
    uitest::WriteSettings(folder_.path(), "1200,1800", ToUtf8(Sample()),
                          "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
                          ToUtf8(folder_.internal()));
  }
  Str Sample() { return folder_.File("Sample\\Sample.vbp"); }
  std::vector<std::string> Settings() {
    return uitest::ReadAnsiLines(folder_.path() / "ZENKARO.INI");
  }
  TempFolder folder_;
};

// After a run the focus is on "終了". Letters typed then go into the
// project-name box and change no switch; Alt+letter still presses the
// switch; Tab and Esc do what they did. The settings file shows what the
// user did and nothing else.
TEST_F(UserInputTest, PlainLettersTypeIntoTheNameAndAltLettersPressTheSwitch) {
  const std::vector<std::string> before = Settings();
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  RunCheck(p);
  ASSERT_TRUE(BringToFront(p));
  HWND cancel = p.Control(IDC_CMD_CANCEL);
  ASSERT_EQ(GetFocus(), cancel);
  ASSERT_TRUE(IsWindowVisible(p.Control(kShow)));
  const int option0 = CheckValue(p.Option(0));
  const int option8 = CheckValue(p.Option(8));
  const int option10 = CheckValue(p.Option(10));

  // c, o and w are the keys of three switches, r of the browse button, z of
  // the Show button: none of them acts without Alt. (A dialog opened by
  // mistake is cancelled, so that the test fails instead of waiting.)
  uitest::DialogWatcher no_dialog([](HWND) { return IDCANCEL; }, 5000);
  TypeKeys("cowrz");
  EXPECT_TRUE(PumpFor(p, [&] { return ControlText(p.Combo()) == u"cowrz"; }))
      << ToUtf8(ControlText(p.Combo()));
  EXPECT_EQ(GetFocus(), p.ComboEdit());
  EXPECT_EQ(CheckValue(p.Option(0)), option0);
  EXPECT_EQ(CheckValue(p.Option(8)), option8);
  EXPECT_EQ(CheckValue(p.Option(10)), option10);
  EXPECT_FALSE(no_dialog.answered());
  EXPECT_TRUE(p.window().viewer().viewer_program().empty());
  // Typing is editing the name: the results of the run are taken off.
  EXPECT_EQ(p.state().window.project_name, u"cowrz");
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));
  EXPECT_EQ(ControlText(p.Control(kPhase)), u"");
  EXPECT_FALSE(AnyMarkVisible(p));

  // Alt+O presses "Option Explicitの宣言ﾁｪｯｸ(&O)" and moves the focus there.
  AltKey('O');
  EXPECT_TRUE(PumpFor(p, [&] { return CheckValue(p.Option(0)) != option0; }));
  EXPECT_EQ(GetFocus(), p.Option(0));
  // A letter on a check box goes to the box and replaces the name there.
  TypeKeys("x");
  EXPECT_TRUE(PumpFor(p, [&] { return ControlText(p.Combo()) == u"x"; }))
      << ToUtf8(ControlText(p.Combo()));
  EXPECT_EQ(CheckValue(p.Option(0)), 1 - option0);

  // Space still presses the focused switch; Tab still moves on.
  SetFocus(p.Option(8));
  PressKey(VK_SPACE);
  EXPECT_TRUE(PumpFor(p, [&] { return CheckValue(p.Option(8)) != option8; }));
  PressKey(VK_SPACE);
  EXPECT_TRUE(PumpFor(p, [&] { return CheckValue(p.Option(8)) == option8; }));
  HWND next = GetNextDlgTabItem(p.hwnd(), p.Option(8), FALSE);
  PressKey(VK_TAB);
  EXPECT_TRUE(PumpFor(p, [&] { return GetFocus() == next; }));
  EXPECT_EQ(ControlText(p.Combo()), u"x");

  // Esc ends the program, which saves the settings.
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil(p.hwnd(), [&] { return p.window().closed(); }));
  std::vector<std::string> expected = before;
  expected[4] = "\"x\"";
  expected[5][0] = option0 == 1 ? '0' : '1';  // the switch pressed with Alt
  expected[7] = "Recent1=" + ToUtf8(Sample());
  EXPECT_EQ(Settings(), expected);
}

// Every access key of the window with Alt: the option letters press their
// switches, "v" moves to the project-name box, "r" opens the file dialog
// and "z" shows the result.
TEST_F(UserInputTest, EveryAccessKeyActsWithAlt) {
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  RunCheck(p);
  ASSERT_TRUE(BringToFront(p));

  ASSERT_TRUE(IsWindowVisible(p.Control(kShow)));
  AltKey('Z');
  EXPECT_TRUE(PumpFor(
      p, [&] { return !p.window().viewer().viewer_program().empty(); }));
  if (p.window().viewer().viewer_program() == u"Notepad.exe") {
    EXPECT_TRUE(uitest::CloseNotepadOn(u"Sample.ERR", 10000));
  }
  ASSERT_TRUE(BringToFront(p));

  {
    uitest::DialogWatcher watcher([&](HWND dialog) {
      return ControlText(dialog) == u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙの指定" ? IDCANCEL : 0;
    });
    AltKey('R');
    EXPECT_TRUE(PumpFor(p, [&] { return watcher.answered(); }));
  }
  ASSERT_TRUE(BringToFront(p));
  SetFocus(p.Control(IDC_CMD_CANCEL));
  AltKey('V');
  EXPECT_TRUE(PumpFor(p, [&] { return GetFocus() == p.ComboEdit(); }));

  // In this order the interlocks keep each box enabled until its turn:
  // 13 needs one of 5, 6 and 12 checked (6 is checked when 12 goes), and 15
  // disables the others.
  static const struct {
    char letter;
    int index;  // chkOption(index); -1: chkExtOption(0)
  } keys[] = {{'O', 0},  {'P', 1},  {'A', 2},  {'U', 3},  {'B', 4},  {'M', 5},
              {'D', 6},  {'F', 7},  {'C', 8},  {'I', 9},  {'W', 10}, {'E', 11},
              {'N', 12}, {'G', -1}, {'S', 13}, {'H', 14}, {'L', 15}};
  for (const auto& k : keys) {
    HWND box = k.index < 0 ? p.ExtOption(0) : p.Option(k.index);
    const int value = CheckValue(box);
    AltKey(k.letter);
    EXPECT_TRUE(PumpFor(p, [&] { return CheckValue(box) != value; }))
        << k.letter;
    EXPECT_EQ(GetFocus(), box) << k.letter;
  }
}

// Accepting in the file dialog the file already in the box (Alt+R, then
// Enter) counts as a change: the marks, the count and the Show button go.
TEST_F(UserInputTest, AcceptingTheSameFileInTheDialogIsAChange) {
  const std::vector<std::string> before = Settings();
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  RunCheck(p);
  ASSERT_TRUE(AnyMarkVisible(p));
  ASSERT_TRUE(IsWindowVisible(p.Control(kShow)));
  ASSERT_TRUE(BringToFront(p));

  // The dialog runs inside the key's handling on this thread: Enter comes
  // from another one once the dialog is in front.
  const DWORD thread = GetCurrentThreadId();
  std::atomic<bool> entered{false};
  std::thread user([&] {
    for (int i = 0; i < 300; ++i) {
      HWND dialog = uitest::FindDialog(thread);
      if (dialog != nullptr && GetForegroundWindow() == dialog) {
        Sleep(200);  // the dialog fills its fields and takes the focus
        PressKey(VK_RETURN);
        entered = true;
        break;
      }
      Sleep(50);
    }
    for (int i = 0; i < 100; ++i) {  // never leave the dialog open
      HWND dialog = uitest::FindDialog(thread);
      if (dialog == nullptr) return;
      Sleep(50);
    }
    if (HWND dialog = uitest::FindDialog(thread)) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  AltKey('R');
  PumpFor(p, [&] { return entered && uitest::FindDialog(thread) == nullptr; });
  user.join();
  ASSERT_TRUE(entered);
  EXPECT_EQ(ControlText(p.Combo()), Sample());
  EXPECT_FALSE(AnyMarkVisible(p));
  EXPECT_FALSE(IsWindowVisible(p.Control(kShow)));
  EXPECT_EQ(ControlText(p.Control(kPhase)), u"");

  p.window().Close();
  std::vector<std::string> expected = before;
  expected[7] = "Recent1=" + ToUtf8(Sample());
  EXPECT_EQ(Settings(), expected);
}

// Whether the status line shows one of the members 3 to last - 1
// ("Module3.bas"): the run is under way and most of it is left.
bool EarlyMember(const Str& phase, int last) {
  int n = 0;
  if (!StartsWith(phase, u"Module") || !EndsWith(phase, u".bas")) return false;
  if (!ParseDecimal(StrView(phase).substr(6, phase.size() - 10), &n)) {
    return false;
  }
  return n >= 3 && n < last;
}

// A settings file that ends before its window-state block: what the user
// did in the window (moved it, typed a name, pressed a switch) is saved in a
// complete block behind the old lines, and the next start shows it. A name
// of damaged bytes in the old block never reaches the box.
TEST_F(UserInputTest, ASettingsFileWithoutItsBlockGetsOneAtTheExit) {
  static const struct {
    const char* what;
    std::vector<std::string> old_lines;
    std::vector<std::string> head;  // the saved file before the block
  } cases[] = {
      {"no empty line",
       {"; settings", "0,DoEvents,x"},
       {"; settings", "0,DoEvents,x", "", "[WINDOW]"}},
      {"an empty file", {}, {"", "[WINDOW]"}},
      {"a damaged name",
       {"; settings", "", "[WINDOW]", "\"C:\\p\x01\x1b\x7f.vbp\""},
       {"; settings", "", "[WINDOW]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::WriteAnsiFile(folder_.path() / "ZENKARO.INI", c.old_lines);
    POINT place = {120, 80};  // pixels
    std::string position;
    {
      Program p(folder_);
      ASSERT_TRUE(p.Start());
      EXPECT_EQ(ControlText(p.Combo()), u"");
      EXPECT_EQ(SendMessageW(p.Combo(), CB_GETCOUNT, 0, 0), 0);
      SetWindowPos(p.hwnd(), nullptr, place.x, place.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
      const Twips& t = p.window().twips();
      position = std::to_string(std::lround(t.ToTwipsY(place.y))) + "," +
                 std::to_string(std::lround(t.ToTwipsX(place.x)));
      ASSERT_TRUE(BringToFront(p));
      TypeKeys("project1");
      EXPECT_TRUE(
          PumpFor(p, [&] { return ControlText(p.Combo()) == u"project1"; }));
      AltKey('O');
      EXPECT_TRUE(PumpFor(p, [&] { return CheckValue(p.Option(0)) == 0; }));
      PressKey(VK_ESCAPE);
      ASSERT_TRUE(PumpUntil(p.hwnd(), [&] { return p.window().closed(); }));
    }
    std::vector<std::string> expected = c.head;
    for (const char* line :
         {"", "\"project1\"", "0,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
          "FixPath=", "Recent1=", "Recent2=", "Recent3=", "Recent4=",
          "Recent5=", "Recent6=", "Recent7="}) {
      expected.push_back(line);
    }
    expected[c.head.size()] = position;
    EXPECT_EQ(Settings(), expected);

    Program next(folder_);
    ASSERT_TRUE(next.Start());
    EXPECT_EQ(ControlText(next.Combo()), u"project1");
    EXPECT_EQ(CheckValue(next.Option(0)), 0);
    RECT r;
    GetWindowRect(next.hwnd(), &r);
    EXPECT_EQ(r.left, place.x);
    EXPECT_EQ(r.top, place.y);
  }
}

// A project of many members with a member missing at the end: a click on
// "中断" in the first half of the run ends it without opening another member (a
// missing one would show message 107). The time from the click to idle is
// printed.
TEST_F(UserInputTest, StopEndsALargeRunWithoutOpeningTheRemainingMembers) {
  constexpr int kModules = 600, kProcedures = 20;
  std::vector<std::vector<std::string>> sources;
  for (int m = 0; m < kModules; ++m) {
    std::vector<std::string> lines = {"Option Explicit"};
    for (int i = 0; i < kProcedures; ++i) {
      lines.push_back("Public Sub P" + std::to_string(i) + "(ByVal n As Long)");
      lines.push_back("    Dim unused" + std::to_string(i) + " As Long");
      for (int j = 0; j < 8; ++j) {
        lines.push_back("    Debug.Print Left(\"abc\", n) & CStr(n + " +
                        std::to_string(j) + ")");
      }
      lines.push_back("End Sub");
    }
    sources.push_back(std::move(lines));
  }
  fs::path project =
      uitest::WriteProject(folder_.path() / "Large", "Large", sources);
  {
    std::vector<std::string> vbp = uitest::ReadAnsiLines(project);
    vbp.insert(vbp.end() - 2, "Module=Missing; Missing.bas");
    uitest::WriteAnsiFile(project, vbp);
  }
  Program p(folder_);
  ASSERT_TRUE(p.Start());
  p.window().SetProjectName(uitest::Internal(project));
  ASSERT_TRUE(BringToFront(p));
  HWND cancel = p.Control(IDC_CMD_CANCEL);
  RECT r;
  GetWindowRect(cancel, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);

  using Clock = std::chrono::steady_clock;
  std::atomic<bool> clicked{false};
  Clock::time_point click_time;
  std::set<Str> shown_after_click;
  std::atomic<bool> done{false};
  std::thread user([&] {
    HWND phase = p.Control(kPhase);
    while (!done && !clicked) {
      if (EarlyMember(ControlText(phase), kModules / 2)) {
        click_time = Clock::now();
        INPUT press[2] = {};
        press[0].type = press[1].type = INPUT_MOUSE;
        press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, press, sizeof(INPUT));
        clicked = true;
      } else {
        Sleep(1);
      }
    }
    while (clicked && !done) {
      shown_after_click.insert(ControlText(phase));
      Sleep(1);
    }
  });
  uitest::DialogWatcher message_107([](HWND) { return IDOK; });
  Click(p.Control(IDC_CMD_START));  // returns when the run is over
  Clock::time_point idle_time = Clock::now();
  done = true;
  user.join();

  ASSERT_TRUE(clicked) << "the run was never seen in its first half";
  EXPECT_FALSE(message_107.answered()) << "a member was opened after Stop";
  EXPECT_FALSE(p.state().window.running);
  EXPECT_EQ(ControlText(cancel), u"終了");
  Str phase = ControlText(p.Control(kPhase));
  int count = -1;
  ASSERT_TRUE(StartsWith(phase, u"エラー数 = ")) << ToUtf8(phase);
  ASSERT_TRUE(ParseDecimal(StrView(phase).substr(7), &count));
  EXPECT_LT(count, kModules * kProcedures);  // stopped, not finished
  // The status line did not step through the remaining members.
  int members_shown = 0;
  for (const Str& text : shown_after_click) {
    if (EndsWith(text, u".bas")) ++members_shown;
  }
  EXPECT_LT(members_shown, 10);
  EXPECT_TRUE(fs::exists(folder_.path() / "Large" / "Large.ERR"));
  long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     idle_time - click_time)
                     .count();
  RecordProperty("stop_to_idle_ms", static_cast<int>(ms));
  std::printf("Stop on %d members: %lld ms from the click to idle\n", kModules,
              ms);
}

}  // namespace
}  // namespace zk
