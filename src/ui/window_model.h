// The main window's plain logic, built everywhere: the window operations of
// the run (RunHost) realised over WindowState, the interlocks of the switches,
// the marks and the recent list. A concrete window (the Win32 window, the
// headless host of the Linux program, a test host) derives from it and
// presents the state through the view hooks.
#ifndef ZENKARO_UI_WINDOW_MODEL_H_
#define ZENKARO_UI_WINDOW_MODEL_H_

#include "run/run_host.h"
#include "run/state.h"

namespace zk {

class WindowModel : public RunHost {
 public:
  explicit WindowModel(ProgramState& state) : state_(state) {}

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

  // The box's change handling (typed, set by code, or picked from the list):
  // takes the last results off the window unless Start is being handled.
  void cboVbpFileName_Change();
  // chkExtOption(2) changed: the fixed-folder check or the cleared tooltip.
  virtual void chkExtOption_Click(int index);

  ProgramState& state() { return state_; }
  const ProgramState& state() const { return state_; }

 protected:
  // View hook: something in state().window changed; present it.
  virtual void OnWindowStateChanged() {}
  // chkExtOption(2) became checked: ChooseFixedFolder (the settings code
  // provides it; the default keeps the folder).
  virtual void OnFixedLogChecked() {}

 private:
  ProgramState& state_;
};

}  // namespace zk

#endif  // ZENKARO_UI_WINDOW_MODEL_H_
