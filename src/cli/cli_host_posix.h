// The Linux program's window: the main window's state kept in memory, with
// messages on stderr (UTF-8) and, when stderr is a terminal, one progress
// line showing the project and the file being scanned. Ctrl+C asks the run
// to stop at its next yield, so result files are closed with what was
// written so far. The Linux program never rings the bell; its messages are
// in the language given (the window's Japanese texts, or English).
#ifndef ZENKARO_CLI_CLI_HOST_POSIX_H_
#define ZENKARO_CLI_CLI_HOST_POSIX_H_

#include <cstdio>
#include <vector>

#include "model/message_table.h"
#include "ui/window_model.h"

namespace zk {

class CliHost : public WindowModel {
 public:
  // Writes to err (which must outlive the host); terminal turns on the
  // progress line.
  CliHost(AppState& state, Platform& platform, std::FILE* err, bool terminal,
          Language language = Language::kJapanese);

  // Installs the SIGINT handler: the first Ctrl+C requests a stop at the
  // next yield; a second one before that yield ends the program at once.
  static void InstallInterruptHandler();

  void YieldToWindow() override;
  void Repaint() override;
  void FocusStopButton() override {}
  void ShowMessageBox(const Str& text) override;
  void Beep() override;
  // Also remembers every result file of the run, so that a group run can
  // name all of them.
  void SetResultPath(const Str& path) override;

  // Removes the progress line, if one is shown.
  void ClearProgress();

  // True once any message box was shown (every message is numbered).
  bool message_shown() const { return message_shown_; }
  // The result files named during the run, each once, in order.
  const std::vector<Str>& result_paths() const { return result_paths_; }

 private:
  void DrawProgress();

  std::FILE* err_;
  bool terminal_;
  Language language_;
  bool message_shown_ = false;
  bool progress_shown_ = false;
  Str drawn_label_, drawn_phase_;
  std::vector<Str> result_paths_;
};

// The English text of a numbered message shown as `japanese` (the text of
// id with its "%1" filled in); the Japanese text itself when it is not one.
Str EnglishMessage(int id, const Str& japanese);

// Display width of a line on a terminal: wide characters count 2 columns.
// The progress line is cut to fit `columns` so that "\r" can overwrite it.
Str FitToColumns(const Str& text, int columns);

}  // namespace zk

#endif  // ZENKARO_CLI_CLI_HOST_POSIX_H_
