// zenkaro: the Linux program. Checks a VB6 project or group from a shell,
// as the desktop program does when a project is named on its command line:
// the settings are read from ZENKARO.INI beside the program, the check runs
// at once, and the settings are written back unless "~INI" was given.
//
// Exit status: 0 when the run found nothing, 1 when it found something (or
// listed procedures), 2 when a numbered message was shown or no project was
// named. Messages and progress go to stderr, the result file's path to
// stdout.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_host_posix.h"
#include "cli/command_args_posix.h"
#include "model/context.h"
#include "platform/posix_paths.h"
#include "ui/startup.h"

namespace zk {
namespace {

// The exit status of a run itself (0, 1 or 2) is RunOutcome::ExitStatus.
constexpr int kExitClean = 0;
constexpr int kExitTrouble = 2;

std::string SettingsFileLocation(Platform& platform) {
  std::string path = InternalToPosixPath(platform.ProgramPath());
  size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string()
                                     : path.substr(0, slash + 1)) +
         "ZENKARO.INI";
}

void PrintVersion() {
  std::printf("zenkaro %d.%d\n", kVersionMajor, kVersionMinor);
}

void PrintUsage(std::FILE* out, Platform& platform) {
  std::fprintf(
      out,
      "使い方: zenkaro [オプション] プロジェクト.vbp|グループ.vbg\n"
      "Usage: zenkaro [OPTIONS] PROJECT.vbp|GROUP.vbg\n"
      "\n"
      "VB6 プロジェクトを検査し、結果ファイル (.ERR / .CSV) を書きます。\n"
      "Checks a VB6 project and writes its result file (.ERR / .CSV).\n"
      "\n"
      "オプションは \"/\" で区切ります (例: /O1/P0/~CSV)。値は 0=オフ "
      "1=オン。\n"
      "Options are joined by \"/\" (e.g. /O1/P0/~CSV); values 0 = off, 1 = "
      "on.\n"
      "  /O0|1  Option Explicit の宣言チェック      missing Option Explicit\n"
      "  /P0|1  Public の暗黙宣言チェック           procedure without scope\n"
      "  /A0|1  Variant の暗黙宣言チェック          argument without type\n"
      "  /U0|1  未使用のローカル変数チェック        unused local variables\n"
      "  /B0|1  ByRef の暗黙宣言チェック            implicit ByRef argument\n"
      "  /M0|1  文字列を返す関数の $ チェック       string function without $\n"
      "  /D0|1  既定プロパティのチェック            default property written "
      "out\n"
      "  /F0|1  中身のない関数チェック              empty procedure\n"
      "  /C0|1  ClipControls プロパティチェック     ClipControls could be "
      "False\n"
      "  /I0|1  frm 内の Public チェック            Public member in a form\n"
      "  /W0|1  ユーザー定義文字チェック            user-defined words\n"
      "  /E0|1  イベントプロシージャのエラー処理    event procedure without "
      "error handling\n"
      "  /N0|1  未使用の [イベント] プロシージャ    unused procedures\n"
      "  /G0|1  未使用のモジュールレベル変数        unused module-level "
      "variables\n"
      "  /S0|1  大文字と小文字を区別する            compare names "
      "case-sensitively\n"
      "  /H0|1  タグジャンプ用の行番号              physical line numbers (tag "
      "jump)\n"
      "  /L0|1  関数リストの出力                    list procedures instead of "
      "checking\n"
      "  /K1 フォルダ  結果を固定フォルダの ZENKARO.ERR に  results into "
      "FOLDER/ZENKARO.ERR\n"
      "  /K0    固定ログを使わない                  no fixed log folder\n"
      "  /!     設定ファイルのプロジェクトを検査    check the project named in "
      "the settings\n"
      "  /~CSV  CSV 形式で出力                      write comma-separated "
      "results (.CSV)\n"
      "  /~PLUS 'ZENKA PLUS の行も検査対象外         'ZENKA PLUS also exempts "
      "a line\n"
      "  /~SILENT  ビープを鳴らさない               no beeps\n"
      "  /~INI  終了時に設定を保存しない            do not save the settings "
      "at exit\n"
      "  --help     この説明を表示して終了          show this help and exit\n"
      "  --version  版数を表示して終了              show the version and exit\n"
      "\n"
      "設定ファイル / settings file: %s\n"
      "終了コード / exit status: 0 = 指摘なし none found, 1 = 指摘あり found,\n"
      "  2 = メッセージ表示またはプロジェクト未指定 message shown or no "
      "project\n",
      SettingsFileLocation(platform).c_str());
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
}

// The run's own status; 2 also for a message shown outside the run.
int ExitStatusOfRun(const CliHost& host, const RunOutcome& outcome) {
  return host.message_shown() ? kExitTrouble : outcome.ExitStatus();
}

int Main(const std::vector<std::string>& args) {
  std::unique_ptr<Platform> platform = MakeSystemPlatform();
  for (const std::string& arg : args) {
    if (arg == "--help") {
      PrintUsage(stdout, *platform);
      return kExitClean;
    }
    if (arg == "--version") {
      PrintVersion();
      return kExitClean;
    }
  }
  // A file size limit (ulimit -f) fails the write like a full disk does,
  // instead of killing the program with a part-written file.
  signal(SIGXFSZ, SIG_IGN);
  AppState state;
  CliHost host(state, *platform, stderr, isatty(fileno(stderr)) == 1);
  Context ctx{*platform, host, state};
  CliHost::InstallInterruptHandler();

  const Str command_line = BuildCommandLine(args, CurrentFolder(), ProbePath);
  if (!Form_Load(ctx, state.window, command_line)) return kExitTrouble;
  if (!state.flags.auto_start) {
    PrintUsage(stderr, *platform);
    return kExitTrouble;
  }
  Form_Activate(ctx);
  host.ClearProgress();
  Form_Unload(ctx, state.window);
  if (state.settings_not_writable) {
    std::fprintf(stderr,
                 "zenkaro: %s is read-only: the settings were not saved\n",
                 InternalToPosixPath(state.settings_file_path).c_str());
  }
  for (const Str& result : host.result_paths()) {
    if (platform->FileExists(result)) {
      std::printf("%s\n", InternalToPosixPath(result).c_str());
    }
  }
  return ExitStatusOfRun(host, state.outcome);
}

}  // namespace
}  // namespace zk

int main(int argc, char** argv) {
  return zk::Main(std::vector<std::string>(argv + 1, argv + argc));
}
