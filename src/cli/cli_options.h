// The Linux program's arguments, checked in the GNU way before any of them
// reaches the start-up's command-line parser: long options, option words
// ("/O1/P0", "/K1 FOLDER", "/~CSV", ...) and project paths. Nothing here
// touches the disk but through the probe.
#ifndef ZENKARO_CLI_CLI_OPTIONS_H_
#define ZENKARO_CLI_CLI_OPTIONS_H_

#include <string>
#include <vector>

#include "cli/command_args_posix.h"
#include "diag/diagnostics.h"

namespace zk {

// What the run does with a baseline file (see cli/baseline_run_posix.h).
enum class BaselineMode {
  kNone,
  kCheck,   // --baseline FILE: findings it holds are not reported
  kWrite,   // --write-baseline FILE: records every finding
  kUpdate,  // --update-baseline FILE: --baseline, then drops fixed entries
};

struct CliOptions {
  bool help = false;
  bool version = false;
  bool quiet = false;
  bool save_settings = false;
  std::string config;  // --config FILE, as given
  int jobs = 0;        // --jobs N; 0: not given (the number of cores)
  // --codepage N: the code page of the project files, the sources, the
  // settings file and the result files (one of kSourceCodePages).
  int codepage = 932;
  bool format_given = false;
  DiagFormat format = DiagFormat::kGnu;
  std::string output;  // --output FILE, as given; empty: stdout
  BaselineMode baseline_mode = BaselineMode::kNone;
  std::string baseline;  // its FILE, as given
  // The option words in order, each without its "/" ("O1", "~CSV", "!");
  // "K1" is followed by its folder in fixed_log_folder.
  std::vector<std::string> words;
  std::string fixed_log_folder;  // the folder after "K1", as given
  // Project and group files, and folders to search, as given.
  std::vector<std::string> paths;
  // True when the words name the function list (L1 or L2).
  bool function_list = false;
};

// A usage error: the text id of message_table.h and its value.
struct CliError {
  int text = 0;
  std::string value;
};

// Reads args into *options. Returns false with *error set for an unknown
// option, a bad value (a --codepage outside kSourceCodePages among them),
// an option word that is not valid or a path that does not exist. "--help" and
// "--version" end the reading at once.
bool ParseCliArguments(const std::vector<std::string>& args,
                       const PathProbe& probe, CliOptions* options,
                       CliError* error);

// Whether one argument is valid option words (split at "/"), each one of
// the letters with 0, 1 or 2, "K0", "K1", "!" or a "~" word. Sets *bad to
// the first word that is not valid.
bool ParseOptionWords(const std::string& arg, std::vector<std::string>* words,
                      std::string* bad);

}  // namespace zk

#endif  // ZENKARO_CLI_CLI_OPTIONS_H_
