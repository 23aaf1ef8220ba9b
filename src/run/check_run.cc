#include "run/check_run.h"

#include <exception>
#include <vector>

#include "model/messages.h"
#include "run/project_reader.h"

namespace zk {

namespace {

constexpr size_t kShortestName = 7;  // as "C:\a.vb"
constexpr size_t kShortestGroupLine = 13;

Str LastThreeUpper(StrView text) {
  return UpperAscii(text.substr(text.size() >= 3 ? text.size() - 3 : 0));
}

// A project named in a group file: absolute when its second character is
// "\" or ":", otherwise relative to the group's folder.
Str GroupEntryPath(const Str& folder, const Str& line) {
  size_t eq = line.find(u'=');
  Str value = eq == Str::npos ? line : line.substr(eq + 1);
  if (value.size() >= 2 && (value[1] == u'\\' || value[1] == u':')) {
    return value;
  }
  return folder + value;
}

// The projects of a group file, in file order: every line of at least 13
// characters ending in "VBP" (any case). A file that cannot be opened or
// read gives none.
std::vector<Str> ReadGroupFile(Context& ctx, const Str& group_path,
                               const Str& folder) {
  std::vector<Str> projects;
  std::unique_ptr<TextReader> reader = ctx.platform.OpenTextRead(group_path);
  if (!reader) return projects;
  Str line;
  while (reader->ReadLine(&line)) {
    if (line.size() < kShortestGroupLine) continue;
    if (LastThreeUpper(line) != u"VBP") continue;
    projects.push_back(GroupEntryPath(folder, line));
  }
  if (reader->failed()) projects.clear();
  return projects;
}

// The project list for name n; empty when n names no usable project or
// group file (the caller shows message 100).
std::vector<Str> ProjectList(Context& ctx, const Str& n) {
  if (n.size() < kShortestName) return {};
  int p = LastBackslash(n);
  if (p == 0) return {};
  Str folder = n.substr(0, p);
  Str ext = LastThreeUpper(n);
  if (ext == u"VBP") return {n};
  if (ext == u"VBG") return ReadGroupFile(ctx, n, folder);
  return {};
}

// The option snapshot of the run. In function-list mode the 13 switches are
// off and CompareMode and TagJumpMode keep their last values. A greyed box
// (2) counts as checked.
void TakeSnapshot(Context& ctx) {
  CheckSettings& s = ctx.state.settings;
  RunHost& host = ctx.host;
  s.function_list_mode = IsOn(host.Option(15));
  if (s.function_list_mode) {
    s.switches.fill(false);
    return;
  }
  for (int k = 0; k < 13; ++k) s.switches[k] = IsOn(host.Option(k));
  s.compare_mode = IsOn(host.Option(13)) ? 0 : 1;
  s.tag_jump_mode = IsOn(host.Option(14));
}

// The old fixed log goes on every run, whether or not the fixed log is on;
// a failed deletion is ignored.
void DeleteFixedLog(Context& ctx) {
  const ProgramState& state = ctx.state;
  bool csv = state.settings.function_list_mode || state.csv_output;
  Str path = state.fixed_log_folder + (csv ? u"ZENKARO.CSV" : u"ZENKARO.ERR");
  if (ctx.platform.FileExists(path)) ctx.platform.RemoveFile(path);
}

// Checks every project in order and returns the total. A project whose
// check fails unexpectedly adds nothing and leaves its old result file as
// it was; the next one follows. (A result file that cannot be written is
// handled by CheckProject: message 105.)
long long CheckProjects(Context& ctx, const std::vector<Str>& projects) {
  long long total = 0;
  for (const Str& project : projects) {
    try {
      total += CheckProject(ctx, project);
    } catch (const std::exception&) {
      ctx.state.outcome.failed_projects.push_back(project);
    }
  }
  return total;
}

void ShowTotal(Context& ctx) {
  const RunOutcome& outcome = ctx.state.outcome;
  Str caption = outcome.function_list ? u"関数の数 = " : u"エラー数 = ";
  ctx.host.SetPhaseText(caption + Decimal(outcome.total));
}

// The run proper: the name, the project list, the snapshot, the old fixed
// log and the projects. Sets *projects and *total.
void RunProjects(Context& ctx, std::vector<Str>* projects, long long* total) {
  Str name = Trim(ctx.host.ProjectName());
  ctx.host.SetProjectName(name);
  if (ctx.state.project_paths.empty()) {
    *projects = ProjectList(ctx, name);
  } else {
    // Several projects from the Linux program's command line: each one's
    // list in turn (a group gives its projects), as one group.
    projects->clear();
    for (const Str& path : ctx.state.project_paths) {
      for (Str& p : ProjectList(ctx, path)) projects->push_back(std::move(p));
    }
  }
  if (projects->empty()) {
    ShowMessage(ctx, 100);
    return;
  }
  TakeSnapshot(ctx);
  DeleteFixedLog(ctx);
  RunOutcome& outcome = ctx.state.outcome;
  outcome.ran = true;
  outcome.function_list = ctx.state.settings.function_list_mode;
  *total = CheckProjects(ctx, *projects);
  outcome.total = *total;
  ShowTotal(ctx);
}

// The show button is offered when there is something to show and a single
// result file holds it.
bool ShowButtonWanted(Context& ctx, long long total, size_t project_count) {
  bool something = total != 0 || IsOn(ctx.host.Option(15));
  bool one_file = IsOn(ctx.host.ExtOption(kExtFixedLog)) || project_count == 1;
  return something && one_file;
}

}  // namespace

void cmdStart_Click(Context& ctx) {
  RunHost& host = ctx.host;
  host.ShowErrorMark(-1, false);
  host.Repaint();
  host.FocusStopButton();
  host.SetIdleState(false);
  Str saved_folder = ctx.platform.CurrentFolder();
  ctx.state.outcome = RunOutcome();
  ctx.platform.ForgetFolderListings();  // folders may have changed since

  std::vector<Str> projects;
  long long total = 0;
  try {
    RunProjects(ctx, &projects, &total);
  } catch (const std::exception&) {
    // The window goes back to idle whatever happened before.
  }

  ctx.state.outcome.stopped = ctx.state.session.cancel_requested;
  host.AddRecentProject(host.ProjectName());
  ctx.platform.SetCurrentFolder(saved_folder);
  host.SetIdleState(true);
  host.SetShowButtonVisible(ShowButtonWanted(ctx, total, projects.size()));
  host.chkOption_Click(IsOn(host.Option(15)) ? 15 : 5);
}

}  // namespace zk
