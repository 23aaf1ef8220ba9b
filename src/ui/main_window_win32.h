// frmZenkaro: the program's one window, a view of AppState. The plain
// logic (interlocks, marks, recent list, idle and running state) is the
// WindowModel's; this class creates the controls, presents the state, turns
// clicks, keys, drops and dialogs into the model's handlers and provides the
// window operations that only a real window has (yield, repaint, focus,
// message box, beep). Win32 only.
#ifndef ZENKARO_UI_MAIN_WINDOW_WIN32_H_
#define ZENKARO_UI_MAIN_WINDOW_WIN32_H_

#include <windows.h>

#include "model/context.h"
#include "ui/layout_win32.h"
#include "ui/result_viewer_win32.h"
#include "ui/window_model.h"

namespace zk {

class MainWindow : public WindowModel {
 public:
  // state and platform must outlive the window.
  MainWindow(AppState& state, Platform& platform, HINSTANCE instance);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window hidden, every control with its design value. Returns
  // false when the window cannot be created.
  bool Create();
  // The start-up (Form_Load against this screen), then the caption, the NG
  // marks and the window's place. Returns false when the program must end:
  // the message has been shown; call Destroy (nothing is saved).
  bool Load(const Str& command_line);
  // Puts the window on screen; its first activation runs Form_Activate.
  void Show();
  // What the close box does: while a run is active, the run is asked to stop
  // and the window closes when it returns; otherwise the settings are saved
  // (Form_Unload) and the window is destroyed.
  void Close();
  // Destroys the window without saving anything.
  void Destroy();

  // The window's keyboard handling of a message taken from the queue: a
  // bare character typed while a button or check box has the focus goes
  // into the project-name box (access keys act with Alt only), then the
  // dialog keys (Tab, Enter, Esc, Alt+letter). Returns true when msg has
  // been handled; otherwise the caller translates and dispatches it.
  static bool HandleDialogKeys(HWND window, MSG* msg);
  // Runs the window's messages until it is destroyed; returns the exit code:
  // 0, or after a batch start the status of its run (RunOutcome).
  int RunMessageLoop();
  // PostQuitMessage when the window is destroyed (the program's own loop);
  // tests turn it off and wait for closed().
  void set_quit_on_destroy(bool quit) { quit_on_destroy_ = quit; }

  bool closed() const { return created_ && hwnd_ == nullptr; }
  HWND hwnd() const { return hwnd_; }
  HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
  // lblErrorMark(index), 0 to 14; null before the marks exist.
  HWND Mark(int index) const;
  HWND tooltip() const { return tooltip_; }
  Context& context() { return ctx_; }
  const ResultViewer& viewer() const { return viewer_; }
  const Twips& twips() const { return twips_; }

  // RunHost: the operations only a real window has.
  void YieldToWindow() override;
  void Repaint() override;
  void FocusStopButton() override;
  void ShowMessageBox(const Str& text) override;
  void Beep() override;
  // Adds the Explorer verb (index 3) once the window is on screen.
  void chkExtOption_Click(int index) override;

  // Handlers of the controls.
  void cmdStart_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  void cmdShow_Click();
  void cmdFindFile_Click();
  void cboVbpFileName_OLEDragDrop(HDROP drop);
  void cboVbpFileName_Click();
  void Form_Activate();

 protected:
  void OnWindowStateChanged() override;
  void OnFixedLogChecked() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  static LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wparam,
                                    LPARAM lparam, UINT_PTR id, DWORD_PTR data);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(int id, int code);
  void OnSwitchClicked(int id);
  void OnComboEdited();
  void OnMoved();
  void OnActivate(bool active);
  void OnNextControl(WPARAM wparam, LPARAM lparam);
  void OnDestroyed();
  LRESULT OnCtlColorStatic(HDC dc, HWND control);
  void Paint();

  bool CreateControls();
  bool CreateErrorMarks();
  void CreateTooltip();
  HWND CreateControl(const ControlSpec& spec);
  void WidenToCaption(HWND box, const ControlSpec& spec);
  HFONT FontFor(FontKind kind) const;

  // Presentation of state().window on the controls; only what changed since
  // the last call is touched (all of it the first time).
  void Present();
  void PresentSwitches(const WindowState& w, bool all);
  void PresentEntry(const WindowState& w, bool all);
  void PresentRunState(const WindowState& w, bool all);
  void PresentMarks(const WindowState& w, bool all);
  void PresentPlacement(const WindowState& w, bool all);
  void SetTooltip(const Str& text);

  Platform& platform_;
  HINSTANCE instance_;
  Context ctx_;
  Twips twips_;
  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND focus_ = nullptr;  // the focused control while the window is inactive
  HWND marks_[15] = {};
  HFONT fonts_[3] = {};
  ResultViewer viewer_;

  WindowState shown_;       // what the controls show
  bool presented_ = false;  // shown_ is valid
  int presenting_ = 0;      // > 0 while Present changes controls
  bool created_ = false;
  bool activate_posted_ = false;
  bool close_pending_ = false;
  bool quit_on_destroy_ = true;
  int exit_status_ = 0;
  ULONGLONG last_yield_ = 0;
};

}  // namespace zk

#endif  // ZENKARO_UI_MAIN_WINDOW_WIN32_H_
