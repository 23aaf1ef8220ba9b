#include "ui/main_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cmath>

#include "model/messages.h"
#include "run/check_run.h"
#include "settings/fixed_folder.h"
#include "ui/fixed_folder_win32.h"
#include "ui/fonts_win32.h"
#include "ui/help_win32.h"
#include "ui/project_entry_win32.h"
#include "ui/resource.h"
#include "ui/shell_verb_win32.h"
#include "ui/startup.h"
#include "ui/win32_text_win32.h"

namespace zk {

namespace {

static_assert(ZENKARO_VERSION_MAJOR == kVersionMajor &&
                  ZENKARO_VERSION_MINOR == kVersionMinor,
              "resource version and program version differ");

constexpr wchar_t kClassName[] = L"ZenkaroMainWindow";
constexpr wchar_t kDesignCaption[] = L"ZENKARO Ver0.";
constexpr wchar_t kMessageTitle[] = L"ZENKARO";
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Posted as the window comes on screen: its first activation, which may
// start the automatic run once the window's messages flow.
constexpr UINT kFormActivateMessage = WM_APP + 1;
// A yield pumps the window's messages at most this often (milliseconds), so
// that a run of millions of lines does not spend its time asking an empty
// queue; a click on the stop button still lands within a fraction of a
// second.
constexpr ULONGLONG kYieldIntervalMs = 10;
constexpr int kRecentShown = 8;  // lines of the drop-down list
// Pixels between a check box's box and its caption, with some room.
constexpr int kCheckTextGap = 6;

constexpr int OptionId(int index) { return IDC_CHK_OPTION_BASE + index; }
constexpr int ExtOptionId(int index) { return IDC_CHK_EXT_OPTION_BASE + index; }

bool IsOptionId(int id) {
  return id >= IDC_CHK_OPTION_BASE && id < IDC_CHK_OPTION_BASE + 16;
}
bool IsExtOptionId(int id) {
  return id >= IDC_CHK_EXT_OPTION_BASE && id < IDC_CHK_EXT_OPTION_BASE + 4;
}

const ControlSpec* FindSpec(int id) {
  int count = 0;
  const ControlSpec* specs = MainWindowControls(&count);
  for (int i = 0; i < count; ++i) {
    if (specs[i].id == id) return &specs[i];
  }
  return nullptr;
}

WPARAM CheckState(int value) {
  switch (value) {
    case 0:
      return BST_UNCHECKED;
    case 1:
      return BST_CHECKED;
    default:
      return BST_INDETERMINATE;  // 2: greyed
  }
}

DWORD StyleOf(const ControlSpec& spec) {
  DWORD style = WS_CHILD | (spec.visible ? WS_VISIBLE : 0);
  switch (spec.kind) {
    case ControlKind::kLabel:
      return style | SS_LEFTNOWORDWRAP;
    case ControlKind::kPlainLabel:
      return style | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS;
    case ControlKind::kMark:
      return style | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    case ControlKind::kCombo:
      return style | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    case ControlKind::kButton:
      return style | WS_TABSTOP |
             (spec.id == IDC_CMD_START ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case ControlKind::kCheck:
      return style | WS_TABSTOP | BS_3STATE;
    case ControlKind::kPushCheck:
      return style | WS_TABSTOP | BS_3STATE | BS_PUSHLIKE;
    case ControlKind::kFrame:
      return style | BS_GROUPBOX;
  }
  return style;
}

const wchar_t* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
    case ControlKind::kPlainLabel:
    case ControlKind::kMark:
      return L"STATIC";
    case ControlKind::kCombo:
      return L"COMBOBOX";
    default:
      return L"BUTTON";
  }
}

}  // namespace

MainWindow::MainWindow(AppState& state, Platform& platform, HINSTANCE instance)
    : WindowModel(state, &platform),
      platform_(platform),
      instance_(instance),
      ctx_{platform, *this, state} {}

MainWindow::~MainWindow() {
  Destroy();
  for (HFONT font : fonts_) {
    if (font != nullptr) DeleteObject(font);
  }
}

// --- creation -------------------------------------------------------------

bool MainWindow::Create() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_ZENKARO));
  wc.hIconSm = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(IDI_ZENKARO), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                 LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  RECT outer = {0, 0, twips_.X(kClientWidthTwips),
                twips_.Y(kClientHeightTwips)};
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, WS_EX_CONTROLPARENT);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  const WindowState& w = state().window;
  CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, kDesignCaption, kWindowStyle,
                  twips_.X(std::lround(w.left)), twips_.Y(std::lround(w.top)),
                  width, height, nullptr, nullptr, instance_, this);
  if (hwnd_ == nullptr) return false;
  created_ = true;
  // The placement on the screen works with the real outer size.
  state().window.width = twips_.ToTwipsX(width);
  state().window.height = twips_.ToTwipsY(height);
  fonts_[0] = CreateWindowFont(FontKind::kNormal, twips_.dpi_y());
  fonts_[1] = CreateWindowFont(FontKind::kBold, twips_.dpi_y());
  fonts_[2] = CreateWindowFont(FontKind::kMark, twips_.dpi_y());
  if (!CreateControls()) return false;
  CreateTooltip();
  Present();
  return true;
}

HFONT MainWindow::FontFor(FontKind kind) const {
  return fonts_[static_cast<int>(kind)];
}

HWND MainWindow::CreateControl(const ControlSpec& spec) {
  int height = twips_.Y(spec.height);
  // A combo box's height includes its drop-down list; the box itself takes
  // the height its font needs (300 twips with the designed font).
  if (spec.kind == ControlKind::kCombo) height += kRecentShown * twips_.Y(300);
  HWND control = CreateWindowExW(
      0, ClassOf(spec.kind), spec.caption, StyleOf(spec), twips_.X(spec.left),
      twips_.Y(spec.top), twips_.X(spec.width), height, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance_,
      nullptr);
  if (control == nullptr) return nullptr;
  SendMessageW(control, WM_SETFONT,
               reinterpret_cast<WPARAM>(FontFor(spec.font)), FALSE);
  if (spec.kind == ControlKind::kCheck) WidenToCaption(control, spec);
  return control;
}

// The design sizes suit "ＭＳ Ｐゴシック"; a substitute face can be wider,
// and then a check box grows to the right until its caption fits.
void MainWindow::WidenToCaption(HWND box, const ControlSpec& spec) {
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, FontFor(spec.font));
  RECT text = {0, 0, 0, 0};
  DrawTextW(dc, spec.caption, -1, &text, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  int needed = text.right + GetSystemMetrics(SM_CXMENUCHECK) + kCheckTextGap;
  if (needed <= twips_.X(spec.width)) return;
  SetWindowPos(box, nullptr, 0, 0, needed, twips_.Y(spec.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MainWindow::CreateControls() {
  int count = 0;
  const ControlSpec* specs = MainWindowControls(&count);
  for (int i = 0; i < count; ++i) {
    HWND control = CreateControl(specs[i]);
    if (control == nullptr) return false;
    if (specs[i].kind == ControlKind::kCombo) {
      SetWindowSubclass(control, ComboProc, 1,
                        reinterpret_cast<DWORD_PTR>(this));
      DragAcceptFiles(control, TRUE);
    }
  }
  marks_[0] = Control(IDC_LBL_ERROR_MARK_BASE);
  return true;
}

// CreateErrorMarks: mark k + 1 beside chkOption(k) for k = 0..12, mark 14
// beside chkExtOption(0); each a copy of the template lblErrorMark(0).
bool MainWindow::CreateErrorMarks() {
  const ControlSpec* mark = FindSpec(IDC_LBL_ERROR_MARK_BASE);
  for (int i = 1; i <= 14; ++i) {
    int box_id = i <= 13 ? OptionId(i - 1) : ExtOptionId(0);
    const ControlSpec* box = FindSpec(box_id);
    ControlSpec copy = *mark;
    copy.id = IDC_LBL_ERROR_MARK_BASE + i;
    copy.left = box->left - kMarkOffsetLeft;
    copy.top = box->top + kMarkOffsetTop;
    copy.visible = false;
    if (marks_[i] == nullptr) marks_[i] = CreateControl(copy);
    if (marks_[i] == nullptr) return false;
  }
  return true;
}

void MainWindow::CreateTooltip() {
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, hwnd_, nullptr, instance_, nullptr);
  if (tooltip_ == nullptr) return;
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(Control(ExtOptionId(kExtFixedLog)));
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, twips_.X(7995));
}

HWND MainWindow::Mark(int index) const {
  return index >= 0 && index < 15 ? marks_[index] : nullptr;
}

// --- start-up and end ------------------------------------------------------

bool MainWindow::Load(const Str& command_line) {
  ScreenSize screen{twips_.ToTwipsX(GetSystemMetrics(SM_CXSCREEN)),
                    twips_.ToTwipsY(GetSystemMetrics(SM_CYSCREEN))};
  if (!Form_Load(ctx_, state().window, command_line, screen)) return false;
  Str caption = FromWide(kDesignCaption) + Decimal(kVersionMinor);
  SetWindowTextW(hwnd_, WidePtr(caption));
  if (!CreateErrorMarks()) {
    ShowMessage(ctx_, 110);
    return false;
  }
  Present();
  return true;
}

void MainWindow::Show() {
  state().window.visible = true;
  Present();
  SetForegroundWindow(hwnd_);
  if (!activate_posted_) {
    activate_posted_ = true;
    PostMessageW(hwnd_, kFormActivateMessage, 0, 0);
  }
}

void MainWindow::Form_Activate() {
  bool close = zk::Form_Activate(ctx_);
  // A batch start (a project named, no "/!") ends with the status of its
  // run, so that a batch file can test it; the window start keeps 0.
  if (close) exit_status_ = state().outcome.ExitStatus();
  if (close || close_pending_) Close();
}

void MainWindow::Close() {
  if (hwnd_ == nullptr) return;
  if (state().window.running) {
    // The run is on this thread's stack; it stops at its next yield and
    // the window closes when it has returned.
    close_pending_ = true;
    state().session.cancel_requested = true;
    return;
  }
  close_pending_ = false;
  Form_Unload(ctx_, state().window);
  Destroy();
}

void MainWindow::Destroy() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void MainWindow::OnDestroyed() {
  if (tooltip_ != nullptr) DestroyWindow(tooltip_);
  tooltip_ = nullptr;
  for (HWND& mark : marks_) mark = nullptr;
  focus_ = nullptr;
  CloseHelp();
  hwnd_ = nullptr;
  state().window.visible = false;
  if (quit_on_destroy_) PostQuitMessage(exit_status_);
}

namespace {

// A bare character (no Alt) for a control that takes no characters: the
// dialog manager would take it for an access key and press a button or
// toggle a switch. It goes to the project-name box instead, with the box's
// text selected, so that typing replaces the name as after a click into
// the box and Ctrl+A. Space (the key of a button), Tab, Enter, Esc and other
// control characters keep their meaning. While a run is active the box is
// disabled and the character does nothing. Returns true when msg is used up.
bool RedirectTypedCharacter(HWND window, MSG* msg) {
  if (msg->message != WM_CHAR || msg->wParam <= L' ' || msg->wParam == 0x7F) {
    return false;
  }
  if (msg->hwnd != window && !IsChild(window, msg->hwnd)) return false;
  wchar_t name[32];
  if (GetClassNameW(window, name, 32) == 0 || wcscmp(name, kClassName) != 0) {
    return false;
  }
  LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                              reinterpret_cast<LPARAM>(msg));
  if (code & DLGC_WANTCHARS) return false;
  HWND combo = GetDlgItem(window, IDC_CBO_VBP_FILE_NAME);
  if (combo == nullptr) return false;
  if (!IsWindowEnabled(combo)) return true;
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(combo, &info) || info.hwndItem == nullptr) return true;
  SetFocus(combo);
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  msg->hwnd = info.hwndItem;
  return false;
}

}  // namespace

bool MainWindow::HandleDialogKeys(HWND window, MSG* msg) {
  if (window == nullptr || !IsWindow(window)) return false;
  if (RedirectTypedCharacter(window, msg)) return true;
  return IsDialogMessageW(window, msg) != FALSE;
}

int MainWindow::RunMessageLoop() {
  MSG msg = {};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (HandleDialogKeys(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// --- window operations of the run -----------------------------------------

void MainWindow::YieldToWindow() {
  ULONGLONG now = GetTickCount64();
  if (now - last_yield_ < kYieldIntervalMs) return;
  last_yield_ = now;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
      return;
    }
    if (HandleDialogKeys(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void MainWindow::Repaint() {
  if (hwnd_ == nullptr) return;
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void MainWindow::FocusStopButton() {
  if (hwnd_ != nullptr) SetFocus(Control(IDC_CMD_CANCEL));
}

void MainWindow::ShowMessageBox(const Str& text) {
  MessageBoxW(hwnd_, WidePtr(text), kMessageTitle, MB_OK);
}

void MainWindow::Beep() { MessageBeep(0); }

// --- handlers -------------------------------------------------------------

void MainWindow::cmdStart_Click() {
  WindowState& w = state().window;
  if (w.running) return;
  w.start_pressed = true;
  zk::cmdStart_Click(ctx_);
  w.start_pressed = false;
  if (close_pending_) Close();
}

void MainWindow::cmdCancel_Click() {
  // Running, the button reads "中断" and is not the cancel button.
  if (state().window.running) {
    state().session.cancel_requested = true;
  } else {
    Close();
  }
}

void MainWindow::cmdHelp_Click() { ShowHelp(hwnd_, state().help_file); }

void MainWindow::cmdShow_Click() {
  viewer_.Show(hwnd_, state().window.result_path, state().csv_output);
}

void MainWindow::cmdFindFile_Click() {
  Str chosen;
  if (ChooseProjectFile(hwnd_, instance_, ProjectName(), &chosen)) {
    ChooseProjectName(chosen);
  }
}

void MainWindow::cboVbpFileName_OLEDragDrop(HDROP drop) {
  if (state().window.running) return;  // the box is disabled
  Str path;
  switch (FirstDroppedFile(drop, &path)) {
    case DropKind::kProjectFile:
      ChooseProjectName(path);
      break;
    case DropKind::kOtherFile:
      if (!IsOn(ExtOption(kExtSilent))) Beep();
      break;
    case DropKind::kNoFile:
      break;
  }
}

// An entry picked from the list.
void MainWindow::cboVbpFileName_Click() {
  HWND combo = Control(IDC_CBO_VBP_FILE_NAME);
  LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return;
  LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (n == CB_ERR) return;
  std::wstring text(n + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, index,
               reinterpret_cast<LPARAM>(text.data()));
  ChooseProjectName(FromWide(text.c_str()));
}

void MainWindow::OnComboEdited() {
  SetProjectName(WindowText(Control(IDC_CBO_VBP_FILE_NAME)));
}

void MainWindow::chkExtOption_Click(int index) {
  WindowModel::chkExtOption_Click(index);
  if (index != kExtExplorerVerb || !state().window.visible) return;
  // Only a checked box (1) registers; unchecked or greyed removes the verb.
  if (ExtOption(kExtExplorerVerb) == 1) {
    RegisterShellVerb(ShellVerbCommand(platform_.ProgramPath()));
  } else {
    UnregisterShellVerb();
  }
}

// The folder check first; its tooltip is on the box before the dialog opens,
// so that it names the folder that stays in effect when the dialog is
// cancelled.
void MainWindow::OnFixedLogChecked() {
  bool dialog = ChooseFixedFolder(platform_, state()) && hwnd_ != nullptr;
  OnWindowStateChanged();
  if (!dialog) return;
  BrowseFixedFolder(hwnd_, state());
  OnWindowStateChanged();
}

// A click on a check box: an unchecked box becomes checked, a checked or
// greyed one unchecked; the model runs the box's click handling.
void MainWindow::OnSwitchClicked(int id) {
  if (state().window.running || !IsWindowEnabled(Control(id))) return;
  if (IsOptionId(id)) {
    int index = id - IDC_CHK_OPTION_BASE;
    SetOption(index, IsOn(Option(index)) ? 0 : 1);
  } else {
    int index = id - IDC_CHK_EXT_OPTION_BASE;
    SetExtOption(index, IsOn(ExtOption(index)) ? 0 : 1);
  }
}

void MainWindow::OnCommand(int id, int code) {
  if (IsOptionId(id) || IsExtOptionId(id)) {
    if (code == BN_CLICKED) OnSwitchClicked(id);
    return;
  }
  if (id == IDCANCEL) {  // Esc: cmdCancel is the cancel button only while idle
    if (!state().window.running) cmdCancel_Click();
    return;
  }
  if (code == BN_CLICKED && !IsWindowEnabled(Control(id))) return;
  switch (id) {
    case IDC_CMD_START:
      if (code == BN_CLICKED) cmdStart_Click();
      return;
    case IDC_CMD_CANCEL:
      if (code == BN_CLICKED) cmdCancel_Click();
      return;
    case IDC_CMD_HELP:
      if (code == BN_CLICKED) cmdHelp_Click();
      return;
    case IDC_CMD_SHOW:
      if (code == BN_CLICKED) cmdShow_Click();
      return;
    case IDC_CMD_FIND_FILE:
      if (code == BN_CLICKED) cmdFindFile_Click();
      return;
    case IDC_CBO_VBP_FILE_NAME:
      if (presenting_ > 0) return;  // our own update of the box
      if (code == CBN_EDITCHANGE) OnComboEdited();
      if (code == CBN_SELCHANGE) cboVbpFileName_Click();
      return;
    default:
      return;  // IDOK: Enter while there is no default button
  }
}

// --- presentation ---------------------------------------------------------

void MainWindow::OnWindowStateChanged() { Present(); }

void MainWindow::Present() {
  if (hwnd_ == nullptr) return;
  const WindowState& w = state().window;
  bool all = !presented_;
  ++presenting_;
  PresentSwitches(w, all);
  PresentEntry(w, all);
  PresentRunState(w, all);
  PresentMarks(w, all);
  PresentPlacement(w, all);
  --presenting_;
  shown_ = w;
  presented_ = true;
}

void MainWindow::PresentSwitches(const WindowState& w, bool all) {
  for (int i = 0; i < 16; ++i) {
    HWND box = Control(OptionId(i));
    if (all || w.chk_option[i] != shown_.chk_option[i]) {
      SendMessageW(box, BM_SETCHECK, CheckState(w.chk_option[i]), 0);
    }
    if (all || w.chk_option_enabled[i] != shown_.chk_option_enabled[i]) {
      EnableWindow(box, w.chk_option_enabled[i]);
    }
  }
  for (int i = 0; i < 4; ++i) {
    HWND box = Control(ExtOptionId(i));
    if (all || w.chk_ext_option[i] != shown_.chk_ext_option[i]) {
      SendMessageW(box, BM_SETCHECK, CheckState(w.chk_ext_option[i]), 0);
    }
    if (all ||
        w.chk_ext_option_enabled[i] != shown_.chk_ext_option_enabled[i]) {
      EnableWindow(box, w.chk_ext_option_enabled[i]);
    }
  }
  if (all || w.fixed_log_tooltip != shown_.fixed_log_tooltip) {
    SetTooltip(w.fixed_log_tooltip);
  }
}

void MainWindow::PresentEntry(const WindowState& w, bool all) {
  HWND combo = Control(IDC_CBO_VBP_FILE_NAME);
  if (all || w.recent_projects != shown_.recent_projects) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);  // empties the text too
    for (const Str& entry : w.recent_projects) {
      SendMessageW(combo, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(WidePtr(entry)));
    }
  }
  // The user types into the box itself: compare with what it shows.
  if (WindowText(combo) != w.project_name) {
    SetWindowTextW(combo, WidePtr(w.project_name));
  }
}

void MainWindow::PresentRunState(const WindowState& w, bool all) {
  if (all || w.running != shown_.running) {
    bool idle = !w.running;
    for (int id : {IDC_LBL_VBP_FILE_NAME, IDC_CBO_VBP_FILE_NAME,
                   IDC_CMD_FIND_FILE, IDC_CMD_START}) {
      EnableWindow(Control(id), idle);
    }
    for (int id : {IDC_LBL_NOW_VBP, IDC_LBL_VBP_NAME, IDC_LBL_S_TITLE}) {
      ShowWindow(Control(id), idle ? SW_HIDE : SW_SHOWNA);
    }
  }
  if (all || w.cancel_caption != shown_.cancel_caption) {
    SetWindowTextW(Control(IDC_CMD_CANCEL), WidePtr(w.cancel_caption));
  }
  if (all || w.show_button_visible != shown_.show_button_visible) {
    ShowWindow(Control(IDC_CMD_SHOW),
               w.show_button_visible ? SW_SHOWNA : SW_HIDE);
  }
  if (all || w.vbp_label != shown_.vbp_label) {
    SetWindowTextW(Control(IDC_LBL_VBP_NAME), WidePtr(w.vbp_label));
  }
  if (all || w.phase_text != shown_.phase_text) {
    SetWindowTextW(Control(IDC_LBL_PHASE), WidePtr(w.phase_text));
  }
}

void MainWindow::PresentMarks(const WindowState& w, bool all) {
  for (int i = 1; i < 15; ++i) {
    if (marks_[i] == nullptr) continue;
    // The marks may be made after the first presentation.
    bool shown = IsWindowVisible(marks_[i]) != FALSE;
    if (all || w.marks_visible[i] != shown) {
      ShowWindow(marks_[i], w.marks_visible[i] ? SW_SHOWNA : SW_HIDE);
    }
  }
}

void MainWindow::PresentPlacement(const WindowState& w, bool all) {
  if (all || w.top != shown_.top || w.left != shown_.left) {
    SetWindowPos(hwnd_, nullptr, twips_.X(std::lround(w.left)),
                 twips_.Y(std::lround(w.top)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (all || w.visible != shown_.visible) {
    ShowWindow(hwnd_, w.visible ? SW_SHOWNORMAL : SW_HIDE);
  }
}

void MainWindow::SetTooltip(const Str& text) {
  if (tooltip_ == nullptr) return;
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(Control(ExtOptionId(kExtFixedLog)));
  tool.lpszText = const_cast<wchar_t*>(WidePtr(text));
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0,
               reinterpret_cast<LPARAM>(&tool));
}

// The user moved the window: its place in twips follows. A place set by the
// program is kept exactly as set (no round trip through pixels).
void MainWindow::OnMoved() {
  if (presenting_ > 0 || hwnd_ == nullptr || IsIconic(hwnd_)) return;
  RECT r;
  GetWindowRect(hwnd_, &r);
  WindowState& w = state().window;
  if (r.left != twips_.X(std::lround(w.left))) w.left = twips_.ToTwipsX(r.left);
  if (r.top != twips_.Y(std::lround(w.top))) w.top = twips_.ToTwipsY(r.top);
  shown_.left = w.left;
  shown_.top = w.top;
}

// The keyboard focus stays on the control that had it when the window is
// left and comes back to it (the first control the first time).
void MainWindow::OnActivate(bool active) {
  if (!active) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd_, focus)) focus_ = focus;
    return;
  }
  HWND target = focus_ != nullptr && IsWindow(focus_)
                    ? focus_
                    : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (target != nullptr) SetFocus(target);
}

// WM_NEXTDLGCTL as a dialog handles it: the control given (lparam set), or
// the next (wparam 0) or previous tab stop from the focused control. An
// access key on a label arrives as the label, then "next".
void MainWindow::OnNextControl(WPARAM wparam, LPARAM lparam) {
  HWND target = LOWORD(lparam) != 0
                    ? reinterpret_cast<HWND>(wparam)
                    : GetNextDlgTabItem(hwnd_, GetFocus(), wparam != 0);
  if (target != nullptr && IsChild(hwnd_, target)) SetFocus(target);
}

// --- painting and messages ------------------------------------------------

// Shape1 (a grey outline) and the white lines Line1 and Line2 over its right
// and bottom edges: the sunken box around the switches.
void MainWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(96, 96, 96));
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old_pen = SelectObject(dc, grey);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, twips_.X(60), twips_.Y(660), twips_.X(60 + 7875),
            twips_.Y(660 + 3855));
  SelectObject(dc, white);
  MoveToEx(dc, twips_.X(7920), twips_.Y(660), nullptr);
  LineTo(dc, twips_.X(7920), twips_.Y(4515));
  MoveToEx(dc, twips_.X(60), twips_.Y(4500), nullptr);
  LineTo(dc, twips_.X(7920), twips_.Y(4500));
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(white);
  DeleteObject(grey);
  EndPaint(hwnd_, &ps);
}

LRESULT MainWindow::OnCtlColorStatic(HDC dc, HWND control) {
  int id = GetDlgCtrlID(control);
  if (id >= IDC_LBL_ERROR_MARK_BASE && id < IDC_LBL_ERROR_MARK_BASE + 15) {
    SetTextColor(dc, RGB(255, 0, 0));
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self =
      reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ != hwnd) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case DM_GETDEFID:  // Enter starts a run while idle
      if (state().window.running) return 0;
      return MAKELRESULT(IDC_CMD_START, DC_HASDEFID);
    case WM_HELP:  // F1 anywhere in the window
      cmdHelp_Click();
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(reinterpret_cast<HDC>(wparam),
                              reinterpret_cast<HWND>(lparam));
    case WM_PAINT:
      Paint();
      return 0;
    case WM_MOVE:
      OnMoved();
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_NEXTDLGCTL:  // from the dialog manager: an access key, Tab
      OnNextControl(wparam, lparam);
      return 0;
    case kFormActivateMessage:
      Form_Activate();
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DESTROY: {
      HWND hwnd = hwnd_;
      OnDestroyed();
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK MainWindow::ComboProc(HWND hwnd, UINT message, WPARAM wparam,
                                       LPARAM lparam, UINT_PTR,
                                       DWORD_PTR data) {
  if (message == WM_DROPFILES) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    auto drop = reinterpret_cast<HDROP>(wparam);
    self->cboVbpFileName_OLEDragDrop(drop);
    DragFinish(drop);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ComboProc, 1);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace zk
