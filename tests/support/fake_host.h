// A test host: the window model of the program with the view replaced by
// records. Message boxes are recorded instead of shown, beeps, yields and
// repaints are counted, and a stop can be requested at the n-th yield.
#ifndef ZENKARO_TESTS_SUPPORT_FAKE_HOST_H_
#define ZENKARO_TESTS_SUPPORT_FAKE_HOST_H_

#include <string>
#include <vector>

#include "ui/window_model.h"

namespace zk {

class FakeHost : public WindowModel {
 public:
  // With a platform (which must outlive the host), checking the fixed-log
  // box runs the folder check as in the program.
  explicit FakeHost(AppState& state, Platform* platform = nullptr)
      : WindowModel(state, platform) {}

  void YieldToWindow() override;
  void Repaint() override { ++repaints; }
  void FocusStopButton() override { ++focus_moves; }
  void ShowMessageBox(const Str& text) override;
  void Beep() override;

  // The message boxes as UTF-8, in order.
  std::vector<std::string> Utf8Messages() const;

  std::vector<Str> messages;
  int beeps = 0;
  int yields = 0;
  int repaints = 0;
  int focus_moves = 0;
  // When > 0, the yield with this number (counted from 1) sets
  // CancelRequested, as a press of the stop button during it would.
  int cancel_at_yield = 0;
  // "beep" and "box:" + text, in order, to check that the beep comes first.
  std::vector<std::string> events;
};

}  // namespace zk

#endif  // ZENKARO_TESTS_SUPPORT_FAKE_HOST_H_
