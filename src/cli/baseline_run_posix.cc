/*
 * Runs a baseline of known findings alongside a check run. Load turns the file into a matcher;
 * each record then becomes a key that is either looked up in the matcher or, when a baseline is
 * being written, counted in found_, and may go on to the next listener. Finish compares the totals
 * and replaces the file where the mode asks for it. Load has to come before the first record,
 * because a null matcher_ is what marks a writing run.
 */
#include "cli/baseline_run_posix.h"

#include <cstring>

#include "cli/byte_file_posix.h"
#include "cli/command_args_posix.h"
#include "platform/posix_paths.h"

namespace zk {

namespace {

// An absolute path such as "/base.json" gives "/", not an empty text, and "/ci/base.json" gives
// "/ci".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Str ProjectKeyPath(const Str& project, const std::string& baseline_folder) {
  return FromUtf8(
      RelativePosixPath(baseline_folder, InternalToPosixPath(project)));
}

// a == b, compared as bytes.
bool SameText(const Str& a, const Str& b) {
  // The sizes are compared first, so memcmp never reads past the end of the shorter text.
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The entries the run could have found: of its projects, of its checks.
BaselineScope ScopeOf(const std::set<std::string>& projects,
                      const CheckSettings& settings) {
  // A kind is the index of its switch, so the set holds the indexes that are on; the module
  // variable check has its own setting and is added apart.
  std::set<int> kinds;
  for (size_t k = 0; k < settings.switches.size(); ++k) {
    if (settings.switches[k]) kinds.insert(static_cast<int>(k));
  }
  if (settings.module_variable_check) kinds.insert(kModuleVariable);
  // kinds is copied into the function but projects is only referred to, so the set must outlive
  // the scope returned.
  return [&projects, kinds](const BaselineKey& key) {
    return projects.count(key.project) != 0 && kinds.count(key.kind) != 0;
  };
}

}  // namespace

// OnRecord builds its key from the same fields without calling this, so a change to the choice of
// name or project path here has to be made there too.
BaselineFinding BaselineFindingOf(const FindingRecord& r,
                                  const std::string& baseline_folder) {
  BaselineFinding f;
  f.project = ProjectKeyPath(r.project, baseline_folder);
  f.file = r.member;
  f.kind = r.kind;
  // ClipControls names the object; kind 16 carries its variable as the
  // procedure.
  f.name = r.kind == kClipControlsOn ? r.word : r.procedure;
  f.source_text = r.source_text;
  f.text = r.detail;
  return f;
}

// path_ must stay declared before folder_: members are initialized in the order of declaration,
// and FolderOf reads path_.
BaselineRun::BaselineRun(BaselineMode mode, const std::string& file,
                         const std::string& cwd, Language language)
    : mode_(mode),
      shown_(file),
      path_(AbsolutePosixPath(file, cwd)),
      folder_(FolderOf(path_)),
      language_(language) {}

// Puts values into a localized message: "%1" takes the first value, up to "%4". A placeholder
// without a value stays as it stands. The text is gone through once and values go straight to the
// output, so a "%2" inside a file name is not replaced.
std::string BaselineRun::Text(int id,
                              const std::vector<std::string>& values) const {
  const std::string text = ToUtf8(LocalText(id, language_));
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '%' && next >= '1' && next <= '4' &&
        static_cast<size_t>(next - '1') < values.size()) {
      out += values[next - '1'];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool BaselineRun::Load(std::string* error) {
  if (mode_ == BaselineMode::kWrite) return true;
  std::string bytes, reason;
  if (!ReadByteFile(path_, &bytes, &reason)) {
    *error = Text(kTextBaselineNotRead, {shown_, reason});
    return false;
  }
  BaselineError e;
  if (ParseBaseline(bytes, &baseline_, &e)) {
    // The matcher keeps iterators into baseline_, so it is made only after parsing is done, and
    // baseline_ must not change from here on.
    matcher_ = std::make_unique<BaselineMatcher>(baseline_);
    return true;
  }
  using Code = BaselineError::Code;
  switch (e.code) {
    case Code::kNotJson:
      *error = Text(kTextBaselineNotJson, {shown_, std::to_string(e.line),
                                           std::to_string(e.column), e.detail});
      break;
    case Code::kOtherVersion:
      *error = Text(kTextBaselineVersion, {shown_, std::to_string(e.version),
                                           std::to_string(kBaselineVersion)});
      break;
    case Code::kBadEntry:
      *error = Text(kTextBaselineBadEntry,
                    {shown_, std::to_string(e.entry), e.detail});
      break;
    default:
      *error = Text(kTextBaselineForeign, {shown_, e.detail});
      break;
  }
  return false;
}

void BaselineRun::OnProjectStart(const Str& project_path) {
  // Recorded even for a project that turns out to have no findings, so that its old entries can
  // count as fixed. ScopeOf looks up key.project here, hence the same ProjectKeyPath as for the
  // keys.
  projects_.insert(ToUtf8(ProjectKeyPath(project_path, folder_)));
  if (next_ != nullptr) next_->OnProjectStart(project_path);
}

void BaselineRun::OnRecord(const FindingRecord& record) {
  if (record.type != FindingRecord::Type::kFinding) {
    if (next_ != nullptr) next_->OnRecord(record);
    return;
  }
  ++findings_;
  // The project's key path is made once per project (the records of a
  // project come one after the other); the key as KeyOf of
  // BaselineFindingOf(record, folder_) gives it.
  if (!project_known_ || !SameText(record.project, last_project_)) {
    project_known_ = true;
    last_project_ = record.project;
    last_project_key_ = ProjectKeyPath(record.project, folder_);
  }
  const Str& name =
      record.kind == kClipControlsOn ? record.word : record.procedure;
  FillKeyOf(last_project_key_, record.member, record.kind, name,
            record.source_text, record.detail, &key_);
  const BaselineKey& key = key_;
  if (!matcher_) {  // writing a baseline
    // A new key starts at zero, so each entry written has a count of at least 1.
    ++found_[key];
    if (next_ != nullptr) next_->OnRecord(record);
    return;
  }
  // Hold uses up a count, so it must be called once per finding, even when there is no next
  // listener; otherwise the totals in Finish would be off.
  const bool held = matcher_->Hold(key);
  if (next_ == nullptr || (held && !keep_held_)) return;
  if (!keep_held_) {
    next_->OnRecord(record);
    return;
  }
  // The record is const and belongs to the caller, so the state is set on a copy.
  FindingRecord marked = record;
  marked.baseline_state = held ? FindingRecord::BaselineState::kUnchanged
                               : FindingRecord::BaselineState::kNew;
  next_->OnRecord(marked);
}

int BaselineRun::new_count() const {
  return matcher_ ? matcher_->new_count() : static_cast<int>(findings_);
}

bool BaselineRun::Finish(bool run_ok, const CheckSettings& settings,
                         std::vector<std::string>* lines, std::string* error) {
  lines->clear();
  BaselineMatch match;
  if (matcher_) {
    // Checking against the baseline needs only the counts; the entries
    // kept are for --update-baseline.
    const BaselineScope scope = ScopeOf(projects_, settings);
    if (mode_ == BaselineMode::kCheck) {
      match.held_count = matcher_->held_count();
      match.new_count = matcher_->new_count();
      match.fixed_count = matcher_->FixedCount(scope);
    } else {
      match = matcher_->Finish(scope);
    }
    lines->push_back(Text(
        kTextBaselineSummary,
        {std::to_string(findings_), std::to_string(match.held_count),
         std::to_string(match.new_count), std::to_string(match.fixed_count)}));
  }
  if (mode_ == BaselineMode::kCheck) return true;
  // The findings of a run cut short are incomplete: entries not reached would look fixed. The
  // summary is already in lines by now.
  if (!run_ok) {
    *error = Text(kTextBaselineKeptAsIs, {shown_});
    return false;
  }
  const Baseline& next = matcher_ ? match.kept : found_;
  // With nothing to drop, the file is left untouched and no line about an update is added.
  if (mode_ == BaselineMode::kUpdate && next == baseline_) return true;
  std::string reason;
  if (!ReplaceByteFile(path_, FormatBaseline(next), &reason)) {
    *error = Text(kTextBaselineNotWritten, {shown_, reason});
    return false;
  }
  // The two numbers can differ: three findings that share one key are reported as 3 findings and 1
  // entry.
  if (mode_ == BaselineMode::kWrite) {
    lines->push_back(
        Text(kTextBaselineWritten,
             {shown_, std::to_string(findings_), std::to_string(next.size())}));
  } else {
    lines->push_back(Text(kTextBaselineUpdated,
                          {shown_, std::to_string(match.fixed_count)}));
  }
  return true;
}

}  // namespace zk
