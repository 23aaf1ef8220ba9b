/*
 * Records message boxes and beeps, and sets the stop request during a chosen yield.
 */
#include "support/fake_host.h"

namespace zk {

void FakeHost::YieldToWindow() {
  ++yields;
  // The count is raised first, so 1 means the very first yield.
  if (cancel_at_yield > 0 && yields == cancel_at_yield) {
    state().session.cancel_requested = true;
  }
}

void FakeHost::ShowMessageBox(const Str& text) {
  messages.push_back(text);
  events.push_back("box:" + ToUtf8(text));
}

void FakeHost::Beep() {
  ++beeps;
  events.push_back("beep");
}

std::vector<std::string> FakeHost::Utf8Messages() const {
  std::vector<std::string> out;
  for (const Str& m : messages) out.push_back(ToUtf8(m));
  return out;
}

}  // namespace zk
