/*
 * Keeps a run's progress line and messages on a C stream and turns Ctrl+C into a cancel request.
 * The signal handler sets a flag on the first Ctrl+C; YieldToWindow moves it into the session
 * state and redraws, so a run must keep yielding for the stop to take effect. DrawProgress and
 * ClearProgress share progress_shown_, which lets a message wipe the line before it prints.
 */
#include "cli/cli_host_posix.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "model/messages.h"

namespace zk {

namespace {

volatile sig_atomic_t g_interrupt_pending = 0;

void OnInterrupt(int) {
  if (g_interrupt_pending) {
    // The run has not reached a yield since the last Ctrl+C: give up.
    signal(SIGINT, SIG_DFL);
    // SIGINT is blocked while its handler runs, so the raised signal stays pending and ends the
    // process by the default action once the handler returns.
    raise(SIGINT);
    return;
  }
  g_interrupt_pending = 1;
}

int TerminalColumns(std::FILE* f) {
  winsize ws{};
  if (ioctl(fileno(f), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    return ws.ws_col;
  }
  return 80;
}

int ColumnsOf(char16_t c) {
  if (c < 0x1100) return 1;
  if (c >= 0xFF61 && c <= 0xFF9F) return 1;  // half-width katakana
  return 2;
}

// Message texts break lines with CR LF; a terminal wants LF.
std::string ForTerminal(const Str& text) {
  Str t;
  t.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') continue;
      t += u'\n';
    } else {
      t += text[i];
    }
  }
  return ToUtf8(t);
}

}  // namespace

Str FitToColumns(const Str& text, int columns) {
  int used = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    int w = ColumnsOf(text[i]);
    if (used + w > columns) break;
    used += w;
  }
  return text.substr(0, i);
}

Str EnglishMessage(int id, const Str& japanese) {
  const Str pattern = MessageText(id);
  if (pattern.empty()) return japanese;
  const size_t at = pattern.find(u"%1");
  if (at == Str::npos) {
    return japanese == pattern ? LocalText(id, Language::kEnglish) : japanese;
  }
  const Str before = pattern.substr(0, at);
  const Str after = pattern.substr(at + 2);
  // Without the size check the two fixed parts could overlap and the length of value would wrap
  // below zero. With the pattern "ab%1c", the text "abXYc" gives 5 - 2 - 1 = 2 characters from
  // index 2, "XY".
  if (japanese.size() < before.size() + after.size() ||
      japanese.compare(0, before.size(), before) != 0 ||
      japanese.compare(japanese.size() - after.size(), after.size(), after) !=
          0) {
    return japanese;
  }
  const Str value = japanese.substr(
      before.size(), japanese.size() - before.size() - after.size());
  return LocalTextWith(id, Language::kEnglish, value);
}

CliHost::CliHost(AppState& state, Platform& platform, std::FILE* err,
                 bool terminal, Language language)
    : WindowModel(state, &platform),
      err_(err),
      terminal_(terminal),
      language_(language) {}

void CliHost::InstallInterruptHandler() {
  // The zeroed flags leave out SA_RESTART, so a blocking system call can return EINTR on Ctrl+C.
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

void CliHost::YieldToWindow() {
  if (g_interrupt_pending) {
    g_interrupt_pending = 0;
    state().session.cancel_requested = true;
  }
  DrawProgress();
}

void CliHost::Repaint() { DrawProgress(); }

void CliHost::DrawProgress() {
  if (!terminal_) return;
  const WindowState& w = state().window;
  if (!w.running) return;
  if (progress_shown_ && w.vbp_label == drawn_label_ &&
      w.phase_text == drawn_phase_) {
    return;
  }
  drawn_label_ = w.vbp_label;
  drawn_phase_ = w.phase_text;
  Str line =
      w.vbp_label.empty() ? w.phase_text : w.vbp_label + u": " + w.phase_text;
  // One column stays free so that the text does not reach the right edge, where a terminal may
  // wrap and "\r" would no longer return to its start.
  line = FitToColumns(line, TerminalColumns(err_) - 1);
  std::fprintf(err_, "\r%s\x1b[K", ToUtf8(line).c_str());
  std::fflush(err_);
  progress_shown_ = true;
}

void CliHost::ClearProgress() {
  if (!progress_shown_) return;
  std::fputs("\r\x1b[K", err_);
  std::fflush(err_);
  progress_shown_ = false;
}

void CliHost::ShowMessageBox(const Str& text) {
  message_shown_ = true;
  ClearProgress();
  // The last number recorded in the outcome is taken as the number of this text, so it has to be
  // added before the call.
  const std::vector<int>& shown = state().outcome.messages;
  const Str local = language_ == Language::kEnglish && !shown.empty()
                        ? EnglishMessage(shown.back(), text)
                        : text;
  std::fprintf(err_, "zenkaro: %s\n", ForTerminal(local).c_str());
  std::fflush(err_);
}

// A tool in a shell or a CI job rings no bell.
void CliHost::Beep() {}

void CliHost::SetResultPath(const Str& path) {
  WindowModel::SetResultPath(path);
  if (std::find(result_paths_.begin(), result_paths_.end(), path) ==
      result_paths_.end()) {
    result_paths_.push_back(path);
  }
}

}  // namespace zk
