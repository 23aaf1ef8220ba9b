// zenkaro: the Linux program. Checks VB6 projects and groups from a shell or
// a CI job, as the desktop program does when a project is named on its
// command line, and writes the same result files. Unlike the window it has
// no side effects beyond them: the settings are read from --config FILE,
// else ZENKARO.INI beside the program, else the installed default
// (share/zenkaro/ZENKARO.INI), else none; they are written back only with
// --save-settings. Findings can also go to stdout or a file in a format
// that editors and CI services read (--format, --output).
//
// Exit status: 0 nothing found and no error, 1 findings and no error, 2 any
// error (usage, a message, a project or member that could not be read, a
// failure record, a result file not written completely), 130 after Ctrl+C.
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/baseline_run_posix.h"
#include "cli/cli_host_posix.h"
#include "cli/cli_options.h"
#include "cli/command_args_posix.h"
#include "diag/diagnostics.h"
#include "model/context.h"
#include "model/message_table.h"
#include "platform/posix_paths.h"
#include "ui/startup.h"

namespace zk {
namespace {

constexpr int kExitClean = 0;
constexpr int kExitFound = 1;
constexpr int kExitTrouble = 2;
constexpr int kExitInterrupted = 130;

// Japanese when the locale says so (LC_ALL, else LC_MESSAGES, else LANG),
// English otherwise.
Language LanguageOfLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return std::string(value).compare(0, 2, "ja") == 0 ? Language::kJapanese
                                                       : Language::kEnglish;
  }
  return Language::kEnglish;
}

std::string Text(int id, Language lang, const std::string& value = "") {
  return ToUtf8(LocalTextWith(id, lang, FromUtf8(value)));
}

void PrintError(Language lang, const std::string& line, bool try_help) {
  std::fprintf(stderr, "zenkaro: %s\n", line.c_str());
  if (try_help) std::fprintf(stderr, "%s\n", Text(kTextTryHelp, lang).c_str());
}

void PrintVersion() {
  std::printf("zenkaro %d.%d\n", kVersionMajor, kVersionMinor);
}

void PrintUsage() {
  std::fputs(
      "Usage: zenkaro [OPTIONS] [WORDS] PROJECT.vbp|GROUP.vbg|FOLDER...\n"
      "使い方: zenkaro [オプション] [オプション語] プロジェクト...\n"
      "\n"
      "Checks VB6 projects and writes each one's result file (.ERR / .CSV).\n"
      "Several projects are checked one after another like a group's; a\n"
      "folder stands for every .vbp below it, in path order.\n"
      "\n"
      "Options:\n"
      "  --format=FORMAT  also write the findings to stdout as FORMAT:\n"
      "                   gnu (path:line: warning: ...), github (workflow\n"
      "                   commands) or sarif (SARIF 2.1.0)\n"
      "  --output=FILE    write the --format output to FILE (default gnu)\n"
      "  --write-baseline=FILE  record every finding of the run in FILE\n"
      "  --baseline=FILE  leave the findings FILE holds out of --format and\n"
      "                   the exit status; a summary on stderr (SARIF: all\n"
      "                   findings, with baselineState)\n"
      "  --update-baseline=FILE  as --baseline, then drop the entries of\n"
      "                   FILE no longer found (adds none)\n"
      "  --config=FILE    read the settings from FILE\n"
      "  --save-settings  write the settings back at the end, as the window\n"
      "                   does (otherwise the settings file is never written)\n"
      "  --jobs=N, -j N   members analysed at once (default: the cores)\n"
      "  --codepage=N     the code page of the projects, sources, settings\n"
      "                   and result files: 932 (Japanese, the default), 874,\n"
      "                   936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1256,\n"
      "                   1257; a character it cannot hold is written as "
      "\"?\"\n"
      "  --lang=LANG      the language of the result files' texts (labels,\n"
      "                   details, headers, failure records) and of the\n"
      "                   messages: ja (Japanese, the default) or en\n"
      "                   (English; stderr too)\n"
      "  --quiet, -q      print nothing but errors\n"
      "  --help, -h       show this help and exit\n"
      "  --version        show the version and exit\n"
      "\n"
      "Option words (joined by \"/\", e.g. /O1/P0/~CSV; 0 = off, 1 = on):\n"
      "  /O  missing Option Explicit         /P  procedure without scope\n"
      "  /A  argument without type           /U  unused local variables\n"
      "  /B  implicit ByRef argument         /M  string function without $\n"
      "  /D  default property written out    /F  empty procedure\n"
      "  /C  ClipControls could be False     /I  Public member in a form\n"
      "  /W  user-defined words              /E  event without error handling\n"
      "  /N  unused procedures               /G  unused module-level "
      "variables\n"
      "  /S  compare names case-sensitively  /H  physical line numbers\n"
      "  /L  list procedures instead of checking (no --format then)\n"
      "  /K1 FOLDER  results into FOLDER/ZENKARO.ERR   /K0  no fixed log\n"
      "  /!  check the project named in the settings\n"
      "  /~CSV  comma-separated results (.CSV)   /~PLUS  'ZENKA PLUS exempts\n"
      "  /~SILENT  no beeps   /~INI  never save the settings\n"
      "\n"
      "Settings: --config FILE, else ZENKARO.INI beside the program, else\n"
      "share/zenkaro/ZENKARO.INI of the installation, else none (the design\n"
      "switch values and empty tables). The option words apply to the run\n"
      "only.\n"
      "\n"
      "stdout names every result file written completely in this run (not\n"
      "with --quiet, nor when --format writes to stdout).\n"
      "\n"
      "Exit status:\n"
      "  0    no finding and no error\n"
      "  1    findings, no error (also: procedures listed with /L1)\n"
      "  2    an error: usage, a message, a project or member that could\n"
      "       not be read, a failure record, a result file not written\n"
      "       completely, a baseline that cannot be read or written\n"
      "  With --baseline: 0 and 1 count only the findings it does not hold;\n"
      "  with --write-baseline: 0 once the baseline is written.\n"
      "  130  stopped by Ctrl+C (stderr names the incomplete result file)\n",
      stdout);
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsProjectFileName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == ".vbp";
}

// Every .vbp file below folder (links to folders not followed), sorted by
// path.
std::vector<std::string> ProjectsBelow(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(
      folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec) &&
        IsProjectFileName(it->path().filename().string())) {
      found.push_back(it->path().string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string ProgramFolder(Platform& platform) {
  std::string path = InternalToPosixPath(platform.ProgramPath());
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Which settings file the run reads: sets the start-up flags. False (with
// the message printed) when --config names no file.
bool ChooseSettingsFile(const CliOptions& o, Platform& platform,
                        const std::string& cwd, Language lang,
                        StartupFlags* flags) {
  if (!o.config.empty()) {
    const std::string path = AbsolutePosixPath(o.config, cwd);
    if (!IsRegularFile(path)) {
      PrintError(lang, Text(kTextConfigNotFound, lang, o.config), false);
      return false;
    }
    flags->settings_file = PosixToInternalPath(path);
    return true;
  }
  const std::string folder = ProgramFolder(platform);
  if (IsRegularFile(folder + "/ZENKARO.INI")) return true;  // the window's
  const std::string installed = folder + "/../share/zenkaro/ZENKARO.INI";
  if (IsRegularFile(installed)) {
    flags->settings_file =
        PosixToInternalPath(AbsolutePosixPath(installed, cwd));
    return true;
  }
  flags->no_settings_file = true;
  return true;
}

// The command line the start-up parses: the option words (K1 with its
// folder) and the first project in quotes.
Str CommandLineOf(const CliOptions& o, const std::vector<std::string>& projects,
                  const std::string& cwd) {
  Str line;
  for (const std::string& w : o.words) {
    line += u"/" + FromUtf8(w);
    if (w == "K1" || w == "k1") {
      Str folder =
          PosixToInternalPath(AbsolutePosixPath(o.fixed_log_folder, cwd));
      line += u" " + folder;
    }
  }
  if (!projects.empty()) {
    line += u" \"" + PosixToInternalPath(projects.front()) + u"\"";
  }
  return line;
}

// The path shown for a record's file: the file as it lies on disk,
// relative to the current folder when below it.
DiagLocation Locate(const Str& internal, const std::string& cwd) {
  std::string path;
  if (!ResolvePosixPath(internal, &path)) path = InternalToPosixPath(internal);
  const std::string prefix = cwd == "/" ? cwd : cwd + "/";
  DiagLocation where;
  if (path.compare(0, prefix.size(), prefix) == 0) {
    where.path = path.substr(prefix.size());
    where.relative = true;
  } else {
    where.path = path;
  }
  return where;
}

std::string FolderUri(const std::string& cwd) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : cwd) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  if (uri.back() != '/') uri += '/';
  return uri;
}

// The run's own status (RunOutcome::ExitStatus, as Zenkaro.exe's), 130
// after Ctrl+C, and 2 also for a message shown outside the run.
int ExitStatusOfRun(const CliHost& host, const RunOutcome& outcome) {
  if (outcome.stopped) return kExitInterrupted;
  return host.message_shown() ? kExitTrouble : outcome.ExitStatus();
}

// Writes the baseline file when the run asks for it, prints the summary and
// returns the exit status: with --baseline and --update-baseline 0 or 1
// from the new findings alone, with --write-baseline 0 once the file is
// written; 2 (or 130) whenever the run itself had trouble or the file could
// not be written.
int FinishBaseline(const CliOptions& o, const AppState& state, Language lang,
                   int status, BaselineRun* baseline) {
  const bool run_ok = status == kExitClean || status == kExitFound;
  std::vector<std::string> lines;
  std::string error;
  const bool written = baseline->Finish(run_ok, state.settings, &lines, &error);
  if (!o.quiet) {
    for (const std::string& line : lines) PrintError(lang, line, false);
  }
  if (!written) PrintError(lang, error, false);
  if (!run_ok) return status;
  if (!written) return kExitTrouble;
  if (o.baseline_mode == BaselineMode::kWrite) return kExitClean;
  return baseline->new_count() == 0 ? kExitClean : kExitFound;
}

int Main(const std::vector<std::string>& args) {
  Language lang = LanguageOfLocale();
  const std::string cwd = CurrentFolder();
  CliOptions o;
  CliError error;
  if (!ParseCliArguments(args, ProbePath, &o, &error)) {
    // A path that does not exist is no misuse of the options: no hint.
    const bool hint =
        error.text != kTextProjectNotFound && error.text != kTextNotAProject;
    std::string line = Text(error.text, lang, error.value);
    if (error.text == kTextInvalidWord) {
      line += "\n" + Text(kTextAllowedWords, lang);
    }
    PrintError(lang, line, hint);
    return kExitTrouble;
  }
  if (o.language_given) lang = o.language;
  if (o.help) {
    PrintUsage();
    return kExitClean;
  }
  if (o.version) {
    PrintVersion();
    return kExitClean;
  }
  const bool wants_diagnostics = o.format_given || !o.output.empty();
  if (wants_diagnostics && o.function_list) {
    PrintError(lang, Text(kTextFormatWithList, lang), true);
    return kExitTrouble;
  }
  const bool with_baseline = o.baseline_mode != BaselineMode::kNone;
  if (with_baseline && o.function_list) {
    PrintError(lang, Text(kTextBaselineWithList, lang), true);
    return kExitTrouble;
  }
  // The projects: files as they are, folders as every .vbp below them.
  std::vector<std::string> projects;
  for (const std::string& p : o.paths) {
    const std::string path = AbsolutePosixPath(p, cwd);
    if (ProbePath(p) != PathKind::kFolder) {
      projects.push_back(path);
      continue;
    }
    std::vector<std::string> below = ProjectsBelow(path);
    if (below.empty()) {
      PrintError(lang, Text(kTextNoProjectInFolder, lang, p), false);
      return kExitTrouble;
    }
    projects.insert(projects.end(), below.begin(), below.end());
  }
  const bool settings_project =
      std::find(o.words.begin(), o.words.end(), "!") != o.words.end();
  if (projects.empty() && !settings_project) {
    PrintError(lang, Text(kTextNoProject, lang), true);
    return kExitTrouble;
  }

  // A baseline that cannot be used stops the program before the run.
  BaselineRun baseline(o.baseline_mode, o.baseline, cwd, lang);
  std::string baseline_error;
  if (with_baseline && !baseline.Load(&baseline_error)) {
    PrintError(lang, baseline_error, false);
    return kExitTrouble;
  }

  std::unique_ptr<Platform> platform = MakeSystemPlatform(o.codepage);
  if (platform == nullptr) return kExitTrouble;  // every listed one converts
  AppState state;
  state.language = o.language;
  if (!ChooseSettingsFile(o, *platform, cwd, lang, &state.flags)) {
    return kExitTrouble;
  }
  state.flags.skip_settings_save = !o.save_settings;
  if (o.jobs > 0) {
    state.jobs = o.jobs;
  } else {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    state.jobs = cores > 0 ? static_cast<int>(cores) : 1;
  }
  if (projects.size() > 1) {
    for (const std::string& p : projects) {
      state.project_paths.push_back(PosixToInternalPath(p));
    }
  }

  // A file size limit (ulimit -f) fails the write like a full disk does,
  // instead of killing the program with a part-written file.
  signal(SIGXFSZ, SIG_IGN);
  const bool terminal = !o.quiet && isatty(fileno(stderr)) == 1;
  CliHost host(state, *platform, stderr, terminal, lang);
  Context ctx{*platform, host, state};
  CliHost::InstallInterruptHandler();

  if (!Form_Load(ctx, state.window, CommandLineOf(o, projects, cwd))) {
    return kExitTrouble;
  }
  if (wants_diagnostics && IsOn(host.Option(15))) {
    // The settings turned the function list on.
    PrintError(lang, Text(kTextFormatWithList, lang), true);
    return kExitTrouble;
  }
  if (with_baseline && IsOn(host.Option(15))) {
    PrintError(lang, Text(kTextBaselineWithList, lang), true);
    return kExitTrouble;
  }
  // The machine formats are written as the run goes (stdout or the file).
  std::FILE* diag_out = stdout;
  if (wants_diagnostics && !o.output.empty()) {
    diag_out = std::fopen(o.output.c_str(), "wb");
    if (diag_out == nullptr) {
      PrintError(lang, Text(kTextOutputNotWritten, lang, o.output), false);
      return kExitTrouble;
    }
  }
  std::unique_ptr<DiagnosticsWriter> writer;
  if (wants_diagnostics) {
    DiagOptions d;
    d.locate = [&cwd](const Str& internal) { return Locate(internal, cwd); };
    d.language = lang;
    d.version =
        std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
    d.base_uri = FolderUri(cwd);
    writer = std::make_unique<DiagnosticsWriter>(
        o.format, std::move(d), [diag_out](const std::string& text) {
          std::fwrite(text.data(), 1, text.size(), diag_out);
        });
    state.finding_listener = writer.get();
  }
  if (with_baseline) {
    // Held findings leave the formats; SARIF keeps them, marked.
    const bool compared = o.baseline_mode != BaselineMode::kWrite;
    baseline.SetNext(writer.get(), !compared || o.format == DiagFormat::kSarif);
    state.finding_listener = &baseline;
  }
  Form_Activate(ctx);
  host.ClearProgress();
  Form_Unload(ctx, state.window);
  if (o.save_settings && state.flags.no_settings_file) {
    PrintError(lang, Text(kTextSettingsNotSaved, lang, "ZENKARO.INI"), false);
  }
  if (state.settings_not_writable) {  // read-only: left as it was
    PrintError(lang,
               Text(kTextSettingsNotSaved, lang,
                    InternalToPosixPath(state.settings_file_path)),
               false);
  }

  int status = ExitStatusOfRun(host, state.outcome);
  const RunOutcome& outcome = state.outcome;
  if (with_baseline) status = FinishBaseline(o, state, lang, status, &baseline);
  if (outcome.stopped) {
    PrintError(lang, Text(kTextStopped, lang), false);
  }
  for (const Str& file : outcome.incomplete_files) {
    PrintError(lang, Text(kTextIncompleteFile, lang, InternalToPosixPath(file)),
               false);
  }
  if (writer) {
    writer->Finish();
    bool written = std::fflush(diag_out) == 0 && std::ferror(diag_out) == 0;
    if (diag_out != stdout) written = std::fclose(diag_out) == 0 && written;
    if (!written) {
      PrintError(lang,
                 Text(kTextOutputNotWritten, lang,
                      o.output.empty() ? "stdout" : o.output),
                 false);
      if (status != kExitInterrupted) status = kExitTrouble;
    }
  }
  const bool stdout_free = !(wants_diagnostics && o.output.empty());
  if (!o.quiet && stdout_free) {
    for (const Str& result : outcome.result_files) {
      std::printf("%s\n", InternalToPosixPath(result).c_str());
    }
  }
  std::fflush(stdout);
  return status;
}

}  // namespace
}  // namespace zk

int main(int argc, char** argv) {
  // With several jobs every worker thread allocates from an arena of its
  // own, and the C library grows such an arena by the few pages each
  // allocation needs: every growth (mprotect) takes the process's memory
  // map lock for writing and stalls the other threads' page faults and
  // reads (hundreds of stalls in a large project). Growing the arenas in
  // steps of 16 MiB address space (pages are still only touched when used)
  // and keeping buffers up to 32 MiB in the arenas (rather than mapping and
  // unmapping each one) lets the workers run side by side. The results are
  // the same; only where memory comes from changes.
  mallopt(M_TOP_PAD, 16 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  return zk::Main(std::vector<std::string>(argv + 1, argv + argc));
}
