#include "run/project_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "analysis/candidate_index.h"
#include "analysis/module_scanner.h"
#include "analysis/module_variable_uses.h"
#include "model/messages.h"
#include "run/finding.h"
#include "run/member_pass.h"
#include "run/result_file.h"

namespace zk {

namespace {

// A member line of the project file: its key, its kind and where the path
// starts (0-based). For "Module=" and "Class=" the path follows the first
// space at or after that position (the line reads "Module=basMain; x.bas").
struct MemberKey {
  const char16_t* key;
  int kind;
  size_t path_start;
  bool after_space;
};

constexpr std::array<MemberKey, 7> kMemberKeys = {{
    {u"Form=", kForm, 5, false},
    {u"Module=", kModule, 7, true},
    {u"Class=", kClass, 6, true},
    {u"UserDocument=", kUserDocument, 13, false},
    {u"UserControl=", kUserControl, 12, false},
    {u"PropertyPage=", kPropertyPage, 13, false},
    {u"Designer=", kDesigner, 9, false},
}};

constexpr char16_t kDashes[] =
    u"-------------------------------------------------------------------------"
    u"------";
// Thrown when the project file fails part-way: the project ends like any
// other unexpected failure, and the driver goes on with the next one.
class ProjectReadError : public std::runtime_error {
 public:
  ProjectReadError() : std::runtime_error("project file read failed") {}
};

bool CsvNamed(const ProgramState& state) {
  return state.settings.function_list_mode || state.csv_output;
}

bool FixedLogOn(Context& ctx) { return IsOn(ctx.host.ExtOption(kExtFixedLog)); }

// The result file: the project path with its last three characters
// replaced, or the fixed log in FixedLogFolder.
Str ResultFilePath(Context& ctx, const Str& project_path) {
  Str ext = CsvNamed(ctx.state) ? u"CSV" : u"ERR";
  if (FixedLogOn(ctx)) return ctx.state.fixed_log_folder + u"ZENKARO." + ext;
  size_t keep = project_path.size() >= 3 ? project_path.size() - 3 : 0;
  return project_path.substr(0, keep) + ext;
}

// The per-project state, set up at the start of every project and again at
// its "Type=" line.
void StartProjectState(Context& ctx, const Str& result_path) {
  CheckSession& session = ctx.state.session;
  ctx.state.settings.module_variable_check =
      IsOn(ctx.host.ExtOption(kExtModuleVariables));
  ctx.host.SetResultPath(result_path);
  session.startup_is_sub_main = false;
  session.module_var_candidates.clear();
  session.public_var_candidates.clear();
}

void WriteHeader(Context& ctx, ResultFile& out, const Str& project_path) {
  const ProgramState& state = ctx.state;
  if (FixedLogOn(ctx)) {
    out.WriteLine(kDashes);
    out.WriteLine(u"CheckProject = " + project_path);
  }
  if (state.settings.function_list_mode) {
    out.WriteLine(LocalText(kTextFunctionListHeader, state.language));
    return;
  }
  if (!state.csv_output) {
    out.WriteLine(u"ZENKARO Output List");
    out.WriteLine(u"");
  }
  if (state.tables.user_words.empty()) {
    out.WriteLine(LocalText(kTextNoUserWords, state.language));
  }
  if (state.tables.control_defaults.empty()) {
    out.WriteLine(LocalText(kTextNoControls, state.language));
  }
}

// Opens the result file and writes its header. On failure shows message 105
// (which holds no "%1", so the path does not appear) and returns null.
//
// The lines go to a new file that replaces the old result file only when
// the project is done (or stopped), so a failed project leaves the old file
// as it was, a link at the result file's place is replaced and never
// written through, and of two runs at once one run's whole file remains.
// The fixed log, which the projects of a run fill one after the other, is
// put in place after every project: each starts from the bytes the
// earlier ones left (the run deleted the old log at its start).
std::unique_ptr<ResultFile> OpenResultFile(Context& ctx,
                                           const Str& project_path,
                                           const Str& result_path) {
  WriteMode mode = FixedLogOn(ctx) ? WriteMode::kAppend : WriteMode::kReplace;
  std::unique_ptr<TextWriter> writer =
      ctx.platform.OpenTextReplace(result_path, mode);
  if (writer) {
    auto out = std::make_unique<ResultFile>(std::move(writer), result_path);
    try {
      WriteHeader(ctx, *out, project_path);
      return out;
    } catch (const WriteError&) {
      out->Close();
    }
  }
  ShowMessageWith(ctx, 105, result_path);
  return nullptr;
}

// Adds the member named by line to members when line begins with a member
// key. Returns false for any other line.
bool ParseMemberLine(const Str& line, std::vector<ProjectMember>* members) {
  for (const MemberKey& k : kMemberKeys) {
    if (!StartsWith(line, k.key)) continue;
    ProjectMember m;
    m.kind = k.kind;
    if (k.after_space) {
      size_t space = line.find(u' ', k.path_start);
      m.path = space == Str::npos ? line : line.substr(space + 1);
    } else {
      m.path = line.substr(std::min(k.path_start, line.size()));
    }
    members->push_back(std::move(m));
    return true;
  }
  return false;
}

// Reads the member lines, the "Type=" and the "Startup=" lines of the
// project file in file order. Throws ProjectReadError when reading fails.
std::vector<ProjectMember> ReadMembers(Context& ctx, TextReader& reader,
                                       const Str& result_path) {
  std::vector<ProjectMember> members;
  Str line;
  while (reader.ReadLine(&line)) {
    if (line.empty() || ParseMemberLine(line, &members)) continue;
    if (StartsWith(line, u"Type=")) {
      StartProjectState(ctx, result_path);
    } else if (StartsWith(line, u"Startup=")) {
      if (StrView(line).substr(8) == u"\"Sub Main\"") {
        ctx.state.session.startup_is_sub_main = true;
      }
    }
  }
  if (reader.failed()) throw ProjectReadError();
  return members;
}

}  // namespace

namespace {

// The key of AlsoUnused.
Str CandidateKey(const ModuleVarCandidate& c) {
  Str key(c.name.view());
  for (const SharedText* part : {&c.file, &c.declaration}) {
    key += u'\0';
    key += part->view();
  }
  key += u'\0';
  key += Decimal(c.line);
  return key;
}

// Whether no text of the candidate holds U+0000. The keys of two such
// candidates are equal exactly when their parts are (operator==), and
// never equal to the key of a candidate with one, which holds more than
// three U+0000: the unused entries of plain parts are found by their
// parts, without making their keys, the others (rare) by their keys.
bool PlainParts(const ModuleVarCandidate& c) {
  for (const SharedText* part : {&c.name, &c.file, &c.declaration}) {
    if (part->view().find(u'\0') != StrView::npos) return false;
  }
  return true;
}

// Equal parts give equal hashes. Only the name's text is read (the file
// and the declaration line, seldom the only parts that differ, are left to
// the comparison): the lists' texts are mostly cold in the cache by now.
struct PartsHash {
  size_t operator()(const ModuleVarCandidate* c) const {
    const size_t h =
        std::hash<StrView>()(c->name.view()) * 0x9E3779B97F4A7C15ull;
    return h ^ c->file.size() ^ (static_cast<size_t>(c->line) << 17);
  }
};
struct SameParts {
  bool operator()(const ModuleVarCandidate* a,
                  const ModuleVarCandidate* b) const {
    return *a == *b;
  }
};

}  // namespace

std::vector<char> AlsoUnused(const std::vector<ModuleVarCandidate>& modules,
                             const std::vector<ModuleVarCandidate>& publics) {
  std::unordered_set<const ModuleVarCandidate*, PartsHash, SameParts> plain;
  plain.reserve(modules.size());
  std::unordered_set<Str> keys;  // of the candidates with U+0000
  for (const ModuleVarCandidate& c : modules) {
    if (PlainParts(c)) {
      plain.insert(&c);
    } else {
      keys.insert(CandidateKey(c));
    }
  }
  // An entry equal in its parts to a plain one is plain too; one that is
  // not can only have the key of an unused entry that is not plain.
  std::vector<char> unused(publics.size(), 0);
  for (size_t k = 0; k < publics.size(); ++k) {
    const ModuleVarCandidate& c = publics[k];
    unused[k] = plain.count(&c) != 0 || (!keys.empty() && !PlainParts(c) &&
                                         keys.count(CandidateKey(c)));
  }
  return unused;
}

// Wherever a member is followed by one of another kind, the first later
// member of its own kind moves up behind it: that gathers the members of
// each kind in file order, the kinds in the order of their first members.
// Done so in one sweep per kind (moving members one by one grew with the
// square of their number).
void GroupMembers(std::vector<ProjectMember>* members) {
  std::vector<ProjectMember>& m = *members;
  if (m.size() <= 2) return;
  std::vector<int> kinds;  // in the order of their first members
  for (const ProjectMember& member : m) {
    if (std::find(kinds.begin(), kinds.end(), member.kind) == kinds.end()) {
      kinds.push_back(member.kind);
    }
  }
  if (kinds.size() <= 1) return;
  std::vector<ProjectMember> grouped;
  grouped.reserve(m.size());
  for (int kind : kinds) {
    for (ProjectMember& member : m) {
      if (member.kind == kind) grouped.push_back(std::move(member));
    }
  }
  m.swap(grouped);
}

namespace {

// Turns all 13 switches off for the cross-reference pass and puts the run's
// values back however the pass ends.
class SecondPassScope {
 public:
  explicit SecondPassScope(ProgramState& state)
      : state_(state), saved_(state.settings.switches) {
    state_.session.second_pass = true;
    state_.settings.switches.fill(false);
  }
  ~SecondPassScope() {
    state_.session.second_pass = false;
    state_.settings.switches = saved_;
  }
  SecondPassScope(const SecondPassScope&) = delete;
  SecondPassScope& operator=(const SecondPassScope&) = delete;

 private:
  ProgramState& state_;
  std::array<bool, 13> saved_;
};

// The members go to the analysis in order until a stop: the members left
// after it are neither opened nor shown, so that a stop ends a project of
// thousands of files at once; what the result file holds stays as it is.
int RunFirstPass(Context& ctx, const std::vector<ProjectMember>& members,
                 ResultFile& file, FindingSink& out) {
  int count = 0;
  if (ctx.state.jobs > 1 && members.size() > 1) {
    count = RunFirstPassInParallel(ctx, members, file, out);
  } else {
    CheckSession& session = ctx.state.session;
    for (const ProjectMember& m : members) {
      if (session.cancel_requested) break;
      session.current_source_file = m.path;
      count += CheckSourceFile(ctx, m.kind, out);
      if (session.kept_words) session.kept_words->EndMember();
    }
  }
  // The candidate lists as the report and the next pass read them.
  CandidateIndex::Settle(ctx.state.session);
  return count;
}

// The cross-reference pass: the analysis only removes the variables it sees
// used; its findings are off and its counts are dropped.
void RunSecondPass(Context& ctx, const std::vector<ProjectMember>& members,
                   ResultFile& file, FindingSink& out) {
  SecondPassScope scope(ctx.state);
  CheckSession& session = ctx.state.session;
  const bool several = ctx.state.jobs > 1 && members.size() > 1;
  if (several && CanMarkKeptWords(session, members.size())) {
    MarkKeptWordsInParallel(ctx, members);
  } else if (CanMarkKeptWords(session, members.size())) {
    // From the words the first pass kept, member by member as CheckSourceFile
    // would read them again (a member that failed in the first pass is
    // passed over).
    for (size_t i = 0; i < members.size(); ++i) {
      if (session.cancel_requested) break;
      const ProjectMember& m = members[i];
      session.current_source_file = m.path;
      if (session.failed_members.count(m.path) != 0) continue;
      ctx.host.SetPhaseText(m.path);
      ctx.host.YieldToWindow();
      if (session.cancel_requested) break;
      MarkKeptWords(session, i);
    }
  } else if (several) {
    RunCrossReferencePassInParallel(ctx, members, file, out);
  } else {
    for (const ProjectMember& m : members) {
      if (ctx.state.session.cancel_requested) break;  // no report then
      ctx.state.session.current_source_file = m.path;
      CheckSourceFile(ctx, m.kind, out);
    }
  }
  session.kept_words.reset();
  CandidateIndex::Settle(session);  // as the report reads them
}

Finding CandidateFinding(const ModuleVarCandidate& entry,
                         const char16_t* word) {
  Finding f;
  f.kind = kModuleVariable;
  f.source_file = entry.file;
  f.line = entry.line;
  f.physical_line = entry.physical_line;
  f.procedure_name = entry.name;
  f.word = word;
  return f;
}

// With several jobs a report of at least this many findings has their
// lines put together by as many threads.
constexpr size_t kReportInParallel = 32;

// The module-level variable report: unused variables first, then the
// non-private ones used only in their own file (an entry in both lists is
// reported once, as unused: AlsoUnused). Each finding lights the
// module-variable mark.
int ReportModuleVariables(Context& ctx, ResultFile& out) {
  const CheckSession& session = ctx.state.session;
  std::vector<Finding> findings;
  findings.reserve(session.module_var_candidates.size() +
                   session.public_var_candidates.size());
  for (const ModuleVarCandidate& entry : session.module_var_candidates) {
    findings.push_back(CandidateFinding(entry, u"use"));
  }
  const std::vector<ModuleVarCandidate>& publics =
      session.public_var_candidates;
  const std::vector<char> unused =
      AlsoUnused(session.module_var_candidates, publics);
  for (size_t k = 0; k < publics.size(); ++k) {
    if (!unused[k]) findings.push_back(CandidateFinding(publics[k], u"scope"));
  }
  if (ctx.state.jobs > 1 && findings.size() >= kReportInParallel) {
    return OutputFindingsInParallel(ctx, findings, out, 0, true);
  }
  for (const Finding& f : findings) {
    OutputCheckError(ctx, out, f);
    ctx.host.ShowErrorMark(0, true);
  }
  return static_cast<int>(findings.size());
}

bool WantsModuleVariableReport(const ProgramState& state) {
  return !state.settings.function_list_mode &&
         state.settings.module_variable_check &&
         (!state.session.module_var_candidates.empty() ||
          !state.session.public_var_candidates.empty());
}

// What follows the member list: grouping, the project folder, both passes
// and the report. Returns the project's count.
int CheckMembers(Context& ctx, std::vector<ProjectMember> members,
                 const Str& project_path, ResultFile& out) {
  ProgramState& state = ctx.state;
  GroupMembers(&members);
  state.session.project_folder =
      project_path.substr(0, LastBackslash(project_path));
  if (!ctx.platform.SetCurrentFolder(state.session.project_folder)) {
    ShowMessage(ctx, 102);
    return 0;
  }
  ResultFileSink sink(ctx, out);
  // The first pass keeps the members' words for the cross-reference pass.
  state.session.kept_words =
      state.settings.module_variable_check && !state.settings.function_list_mode
          ? std::make_shared<KeptWords>()
          : nullptr;
  int count = RunFirstPass(ctx, members, out, sink);
  if (WantsModuleVariableReport(state) && !state.session.cancel_requested) {
    RunSecondPass(ctx, members, out, sink);
    // A stop during the pass leaves variables unseen: no report then.
    if (!state.session.cancel_requested) {
      count += ReportModuleVariables(ctx, out);
    }
  }
  return count;
}

void DropCandidates(CheckSession& session) {
  session.module_var_candidates.clear();
  session.public_var_candidates.clear();
  session.kept_words.reset();
}

// Lines lost when the file is closed count as a failed write.
void CloseOrThrow(ResultFile& out) {
  if (!out.Close()) throw WriteError();
}

// Records how the result file was left: complete, or part-written.
void NoteResultFile(RunOutcome& outcome, const Str& path, bool complete) {
  auto& complete_files = outcome.result_files;
  auto& incomplete = outcome.incomplete_files;
  auto it = std::find(complete_files.begin(), complete_files.end(), path);
  if (!complete) {
    if (it != complete_files.end()) complete_files.erase(it);
    if (std::find(incomplete.begin(), incomplete.end(), path) ==
        incomplete.end()) {
      incomplete.push_back(path);
    }
  } else if (it == complete_files.end() &&
             std::find(incomplete.begin(), incomplete.end(), path) ==
                 incomplete.end()) {
    complete_files.push_back(path);
  }
}

// A project's new result file was given up: nothing is part-written, the
// old file stays as it was. Only the fixed log, whose earlier projects'
// parts are in place, now lacks a part and so is incomplete.
void NoteGivenUp(Context& ctx, const Str& path) {
  if (FixedLogOn(ctx)) NoteResultFile(ctx.state.outcome, path, false);
}

// The project from its file on, into the open result file, which is
// closed at the end. Throws WriteError when the result file fails.
int CheckOpenProject(Context& ctx, const Str& project_path,
                     const Str& result_path, std::unique_ptr<ResultFile> out) {
  CheckSession& session = ctx.state.session;
  std::unique_ptr<TextReader> reader = ctx.platform.OpenTextRead(project_path);
  if (!reader) {
    ctx.state.outcome.failed_projects.push_back(project_path);
    const Str record = LocalTextWith(kTextProjectNotOpenedRecord,
                                     ctx.state.language, project_path);
    out->WriteLine(record);
    FindingRecord r;
    r.type = FindingRecord::Type::kFailure;
    r.project = project_path;
    r.project_folder = project_path.substr(0, LastBackslash(project_path));
    r.detail = record;
    NotifyFindingListener(ctx.state, r);
    CloseOrThrow(*out);
    return 1;
  }

  ctx.host.SetProjectLabel(project_path.substr(LastBackslash(project_path)));
  ctx.host.YieldToWindow();
  if (session.cancel_requested) {
    CloseOrThrow(*out);  // a stop keeps what was written
    return 0;
  }
  ctx.host.SetPhaseText(u"VBPファイル解析中");
  ctx.host.Repaint();

  std::vector<ProjectMember> members = ReadMembers(ctx, *reader, result_path);
  reader.reset();
  if (members.empty()) {
    ShowMessage(ctx, 101);
    CloseOrThrow(*out);
    return 1;
  }

  int count = CheckMembers(ctx, std::move(members), project_path, *out);
  // The lists go after the close: the Linux platform lets the old result
  // file go in a thread of its own meanwhile.
  CloseOrThrow(*out);
  DropCandidates(session);
  return count;
}

}  // namespace

int CheckProject(Context& ctx, const Str& project_path) {
  CheckSession& session = ctx.state.session;
  Str result_path = ResultFilePath(ctx, project_path);
  StartProjectState(ctx, result_path);
  session.failed_members.clear();
  session.project_path = project_path;
  if (ctx.state.finding_listener != nullptr) {
    ctx.state.finding_listener->OnProjectStart(project_path);
  }

  std::unique_ptr<ResultFile> out =
      OpenResultFile(ctx, project_path, result_path);
  if (!out) return 0;
  RunOutcome& outcome = ctx.state.outcome;
  try {
    int count =
        CheckOpenProject(ctx, project_path, result_path, std::move(out));
    NoteResultFile(outcome, result_path, !session.cancel_requested);
    return count;
  } catch (const WriteError&) {
    // The disk is full or the file could not be put in place: the old
    // result file stays, the project counts nothing and fails.
    NoteGivenUp(ctx, result_path);
    outcome.failed_projects.push_back(project_path);
    DropCandidates(session);
    ShowMessageWith(ctx, 105, result_path);
    return 0;
  } catch (...) {
    NoteGivenUp(ctx, result_path);
    throw;
  }
}

}  // namespace zk
