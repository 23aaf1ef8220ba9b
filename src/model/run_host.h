// The window operations that the check run, the analysis and the settings code
// rely on. The main window (ui/) provides them with real controls; the Linux
// program provides them headless (cli/). Only the effects listed here may be
// relied on.
#ifndef ZENKARO_MODEL_RUN_HOST_H_
#define ZENKARO_MODEL_RUN_HOST_H_

#include "text/text.h"

namespace zk {

class RunHost {
 public:
  virtual ~RunHost() = default;

  // false: running state (input disabled, stop button armed, cmdShow hidden);
  // true: idle again, one beep unless silent. Both clear CancelRequested.
  virtual void SetIdleState(bool idle) = 0;
  // A negative kind hides every mark; otherwise mark kind + 1 (or kind + 14
  // when module_check) becomes visible until the next hide-all.
  virtual void ShowErrorMark(int kind, bool module_check) = 0;
  // Processes pending window events once; a press of the stop button during
  // it sets CancelRequested.
  virtual void YieldToWindow() = 0;
  // lblVBPName and lblPhase.
  virtual void SetProjectLabel(const Str& text) = 0;
  virtual void SetPhaseText(const Str& text) = 0;
  // Redraws the window at once.
  virtual void Repaint() = 0;
  // Moves the focus to the stop button.
  virtual void FocusStopButton() = 0;

  // Switch values: chkOption(0..15), chkExtOption(0..3); 0, 1 or 2.
  virtual int Option(int index) const = 0;
  virtual int ExtOption(int index) const = 0;
  // Sets a value; when it changes, the box's click handling runs (the
  // interlocks, or the fixed-folder check for chkExtOption(2)).
  virtual void SetOption(int index, int value) = 0;
  virtual void SetExtOption(int index, int value) = 0;

  // Text of cboVbpFileName. Setting it runs the box's change handling.
  virtual Str ProjectName() const = 0;
  virtual void SetProjectName(const Str& text) = 0;

  // The Tag of cmdShow, and its visibility.
  virtual void SetResultPath(const Str& path) = 0;
  virtual void SetShowButtonVisible(bool visible) = 0;

  virtual void AddRecentProject(const Str& name) = 0;
  virtual void chkOption_Click(int index) = 0;

  // The standard message box: the text whole, title "ZENKARO", one OK
  // button; returns when it is closed. Beep: the system's default beep.
  virtual void ShowMessageBox(const Str& text) = 0;
  virtual void Beep() = 0;
};

}  // namespace zk

#endif  // ZENKARO_MODEL_RUN_HOST_H_
