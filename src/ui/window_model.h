// The main window's plain logic, built everywhere: the window operations of
// the run (RunHost) realised over WindowState, the interlocks of the switches,
// the marks and the recent list. A concrete window (the Win32 window, the
// headless host of the Linux program, a test host) derives from it and
// presents the state through the view hooks.
#ifndef ZENKARO_UI_WINDOW_MODEL_H_
#define ZENKARO_UI_WINDOW_MODEL_H_

#include "model/run_host.h"
#include "platform/platform.h"
#include "ui/window_state.h"

namespace zk {

class WindowModel : public RunHost {
 public:
  // Without a platform, checking the fixed-log box keeps the folder as it
  // is; with one (which must outlive the model) it runs ChooseFixedFolder.
  explicit WindowModel(AppState& state, Platform* platform = nullptr)
      : state_(state), platform_(platform) {}

  // RunHost, realised over state().window.
  void SetIdleState(bool idle) override;
  void ShowErrorMark(int kind, bool module_check) override;
  void SetProjectLabel(const Str& text) override;
  void SetPhaseText(const Str& text) override;
  int Option(int index) const override;
  int ExtOption(int index) const override;
  void SetOption(int index, int value) override;
  void SetExtOption(int index, int value) override;
  Str ProjectName() const override;
  void SetProjectName(const Str& text) override;
  void SetResultPath(const Str& path) override;
  void SetShowButtonVisible(bool visible) override;
  void AddRecentProject(const Str& name) override;
  void chkOption_Click(int index) override;

  // A name the user chose (picked from the list, accepted in the file
  // dialog, dropped): it becomes the box's text, and it counts as a change
  // also when it equals the text already shown.
  void ChooseProjectName(const Str& text);
  // The box's change handling (typed, set by code, or picked from the list):
  // takes the last results off the window unless Start is being handled.
  void cboVbpFileName_Change();
  // chkExtOption(2) changed: the fixed-folder check when it is checked (1),
  // otherwise (0, or 2 greyed) the tooltip is cleared; the folder stays.
  virtual void chkExtOption_Click(int index);

  AppState& state() { return state_; }
  const AppState& state() const { return state_; }

 protected:
  // View hook: something in state().window changed; present it.
  virtual void OnWindowStateChanged() {}
  // chkExtOption(2) became checked. The default runs the folder check and
  // the fallback (ChooseFixedFolder) when a platform was given; the Win32
  // window adds its folder dialog.
  virtual void OnFixedLogChecked();

  Platform* platform() { return platform_; }

 private:
  AppState& state_;
  Platform* platform_;
};

// UseFixedFolder for the window: returns true when the main window is on
// screen, i.e. when the caller should go on with the folder dialog; at
// start-up (window not yet visible) it returns false.
bool ChooseFixedFolder(Platform& platform, AppState& state);

}  // namespace zk

#endif  // ZENKARO_UI_WINDOW_MODEL_H_
