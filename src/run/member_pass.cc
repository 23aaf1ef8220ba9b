#include "run/member_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include "analysis/candidate_index.h"
#include "analysis/module_scanner.h"
#include "analysis/module_variable_uses.h"
#include "run/finding.h"

namespace zk {

namespace {

// One thing a member's analysis did that reaches the result file or the
// window, kept to be done again in member order. Small, as a heavy member
// has many (one for each run of findings, each mark once, each record).
struct Event {
  enum Type : uint8_t { kFinding, kLine, kMark, kMessage, kBeep, kRecord };
  Type type;
  bool module_check = false;  // kMark
  // kMark: the kind; kFinding: more than 0 when it has lines (the times
  // they were told to the Encoder).
  int32_t kind = 0;
  // kFinding (one or more findings in a row): where their lines (with
  // their CR LF) end in
  // MemberResult::encoded (they begin where the lines before them end);
  // kLine, kMessage: the index of the text in MemberResult::texts;
  // kRecord: of the record in MemberResult::records.
  size_t at = 0;
};

// The result of one member's analysis. Results are used again for later
// members (Reuse), so that their buffers are not allocated, grown and
// given back for every member.
struct MemberResult {
  std::vector<Event> events;
  // The lines of its findings as OutputCheckError writes them, in the ANSI
  // code page, each followed by CR LF as the result file will hold them:
  // one buffer for the member, not one per finding. (The findings
  // themselves are not kept: that would double the memory of the members
  // in flight.)
  std::string encoded;
  std::vector<Str> texts;
  // What the run's FindingListener gets (only when it has one).
  std::vector<FindingRecord> records;
  int count = 0;
  bool cancelled = false;  // the analysis saw the stop
  std::unordered_set<Str> failed_members;
  std::vector<int> messages;  // numbered messages shown, for the outcome
  std::vector<ModuleVarCandidate> module_var_candidates;
  std::vector<ModuleVarCandidate> public_var_candidates;
  // The words kept of the member for the cross-reference pass (KeptWords),
  // unless the worker gave them up.
  std::vector<uint64_t> kept_words;
  bool words_given_up = false;
  std::exception_ptr error;

  void Add(Event::Type type, Str text) {
    Event e{type};
    e.at = texts.size();
    texts.push_back(std::move(text));
    events.push_back(e);
  }
  // Empties it for the next member; the buffers keep their room.
  void Reuse() {
    events.clear();
    encoded.clear();
    texts.clear();
    records.clear();
    count = 0;
    cancelled = false;
    failed_members.clear();
    messages.clear();
    module_var_candidates.clear();
    public_var_candidates.clear();
    kept_words.clear();
    words_given_up = false;
    error = nullptr;
  }
};

// Source lines longer than this have room made for them (WriteFinding).
constexpr size_t kLongSource = size_t{64} * 1024;

// Findings are put into their lines here, in the worker, so that the run's
// own thread only copies bytes.
class RecordingSink : public FindingSink {
 public:
  RecordingSink(Context& ctx, MemberResult* result)
      : ctx_(ctx), result_(result) {}
  void WriteFinding(const Finding& finding) override {
    // Each line ends in CR LF, as the result file will hold it: the lines
    // come with theirs, told after one or more whole lines (once for most
    // findings, their lines appended in one piece).
    struct Encoder : FindingLines {
      explicit Encoder(MemberResult& r)
          : FindingLines(r.encoded, /*line_ends=*/true) {}
      void LineEnd() override { ++told; }
      int32_t told = 0;
    } encoder(*result_);
    // A finding on a long line takes about its bytes again: room for the
    // most its parts can take (two bytes a character, each part of at
    // least 40 characters with its indent and mark), so that the buffer is
    // not copied as it grows; the pages beyond what is written stay
    // untouched.
    const size_t n = finding.source_text.size();
    if (n > kLongSource) {
      result_->encoded.reserve(result_->encoded.size() + 2 * n +
                               (n / 40 + 1) * 20 + 4096);
    }
    FormatFinding(ctx_, finding, encoder);
    // Findings one after the other (no record or other event between them,
    // their marks being recorded once a member) are one event: the replay
    // writes their lines in one go anyway.
    std::vector<Event>& events = result_->events;
    if (!events.empty() && events.back().type == Event::kFinding) {
      if (encoder.told > 0) {
        events.back().kind += encoder.told;
        events.back().at = result_->encoded.size();
      }
    } else {
      Event e{Event::kFinding};
      e.kind = encoder.told;
      e.at = result_->encoded.size();
      events.push_back(e);
    }
    NotifyFinding(ctx_, finding);  // to the RecordingListener, if any
  }
  void WriteLine(StrView text) override {
    result_->Add(Event::kLine, Str(text));
  }

 private:
  Context& ctx_;
  MemberResult* result_;
};

// The run's FindingListener as a worker sees it: the records are kept to be
// given to the real one in member order.
class RecordingListener : public FindingListener {
 public:
  explicit RecordingListener(MemberResult* result) : result_(result) {}
  void OnRecord(const FindingRecord& record) override {
    Event e{Event::kRecord};
    e.at = result_->records.size();
    result_->records.push_back(record);
    result_->events.push_back(e);
  }

 private:
  MemberResult* result_;
};

// The window as a worker sees it: marks, messages and beeps are recorded,
// switch values read from the real window (nobody changes them during a
// run), a yield only looks at the stop flag.
class RecordingHost : public RunHost {
 public:
  RecordingHost(RunHost& real, const std::atomic<bool>& stop,
                CheckSession& session, MemberResult* result)
      : real_(real), stop_(stop), session_(session), result_(result) {}

  void SetIdleState(bool) override {}
  // A mark once visible stays so until all are hidden: it is recorded
  // again only after that.
  void ShowErrorMark(int kind, bool module_check) override {
    const bool known = kind >= 0 && kind < 32;
    const uint64_t bit =
        known ? uint64_t{1} << (kind + (module_check ? 32 : 0)) : 0;
    if (kind < 0) shown_ = 0;
    if ((shown_ & bit) != 0) return;
    shown_ |= bit;
    Event e{Event::kMark};
    e.kind = kind;
    e.module_check = module_check;
    result_->events.push_back(e);
  }
  void YieldToWindow() override {
    if (stop_.load(std::memory_order_relaxed)) {
      session_.cancel_requested = true;
    }
  }
  void SetProjectLabel(const Str&) override {}
  void SetPhaseText(const Str&) override {}
  void Repaint() override {}
  void FocusStopButton() override {}
  int Option(int index) const override { return real_.Option(index); }
  int ExtOption(int index) const override { return real_.ExtOption(index); }
  void SetOption(int, int) override {}
  void SetExtOption(int, int) override {}
  Str ProjectName() const override { return real_.ProjectName(); }
  void SetProjectName(const Str&) override {}
  void SetResultPath(const Str&) override {}
  void SetShowButtonVisible(bool) override {}
  void AddRecentProject(const Str&) override {}
  void chkOption_Click(int) override {}
  void ShowMessageBox(const Str& text) override {
    result_->Add(Event::kMessage, text);
  }
  void Beep() override { result_->events.push_back(Event{Event::kBeep}); }

 private:
  RunHost& real_;
  const std::atomic<bool>& stop_;
  CheckSession& session_;
  MemberResult* result_;
  uint64_t shown_ = 0;  // the marks recorded: bit kind, + 32 module_check
};

// A window that shows nothing: for reading a member again without output.
class SilentHost : public RecordingHost {
 public:
  SilentHost(RunHost& real, const std::atomic<bool>& stop,
             CheckSession& session)
      : RecordingHost(real, stop, session, nullptr) {}
  void ShowErrorMark(int, bool) override {}
  void ShowMessageBox(const Str&) override {}
  void Beep() override {}
};

class SilentSink : public FindingSink {
 public:
  void WriteFinding(const Finding&) override {}
  void WriteLine(StrView) override {}
};

// How much output the members written after the next one may hold: when
// their results are small, as many members as this may be analysed ahead
// of the run's thread (beyond the two per job always allowed), so that a
// run thread that is late to wake (it shares the cores with the workers)
// does not hold the workers up.
constexpr size_t kAheadBytes = size_t{8} * 1024 * 1024;
constexpr size_t kAheadPerJob = 16;
// A written result that holds more than this is given back, not kept to
// be filled again (a member with a very long line).
constexpr size_t kSpareBytes = size_t{1024} * 1024;

// What a member's result holds in memory, roughly.
size_t HeldBytes(const MemberResult& r) {
  size_t texts = 0;
  for (const Str& t : r.texts) texts += t.capacity() * sizeof(char16_t);
  return r.encoded.capacity() + r.events.capacity() * sizeof(Event) + texts +
         r.records.capacity() * sizeof(FindingRecord) +
         (r.module_var_candidates.size() + r.public_var_candidates.size()) *
             sizeof(ModuleVarCandidate) +
         r.kept_words.capacity() * sizeof(uint64_t);
}

// The members in flight, handed out in order to the workers and taken back
// in order by the run's own thread. Only the thread a change lets go on is
// woken: the run's thread when the member it waits for is there, the
// workers when members were taken back while one of them waited for room.
class MemberQueue {
 public:
  // `window` members may always be in flight; up to `most` while the
  // results waiting to be written hold no more than kAheadBytes.
  MemberQueue(size_t members, size_t window, size_t most)
      : results_(members),
        done_(members, false),
        window_(window),
        most_(std::max(window, most)) {}

  // The next member to analyse and a result to fill (one written before,
  // emptied, or a new one), or false when there is none (or the run ends).
  // Waits while the members in flight fill the window.
  bool Take(size_t* index, std::unique_ptr<MemberResult>* result) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!CanTake()) {
      ++waiting_workers_;
      space_.wait(lock, [&] { return CanTake(); });
      --waiting_workers_;
    }
    if (closed_ || next_ >= results_.size()) return false;
    *index = next_++;
    if (!spare_.empty()) {
      *result = std::move(spare_.back());
      spare_.pop_back();
      return true;
    }
    lock.unlock();
    *result = std::make_unique<MemberResult>();
    return true;
  }
  void Put(size_t index, std::unique_ptr<MemberResult> result) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ += HeldBytes(*result);
      results_[index] = std::move(result);
      done_[index] = true;
      wake = run_waiting_ && index == written_;
    }
    if (wake) ready_.notify_one();
  }
  // The results of member `from` (the one after those already taken) and
  // of every member after it that is there, in member order, into `out`;
  // false when member `from` is not there after `timeout`. The results
  // `out` holds on entry are those of the last call, each written and
  // emptied (MemberResult::Reuse) or null: the small ones are kept for the
  // workers to fill again. (After a stop the run takes no more.)
  bool TakeReady(size_t from, std::chrono::milliseconds timeout,
                 std::vector<std::unique_ptr<MemberResult>>* out) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (std::unique_ptr<MemberResult>& r : *out) {
      if (r && spare_.size() < window_ && HeldBytes(*r) <= kSpareBytes) {
        spare_.push_back(std::move(r));
      }
    }
    out->clear();
    if (!done_[from]) {
      run_waiting_ = true;
      const bool there =
          ready_.wait_for(lock, timeout, [&] { return done_[from]; });
      run_waiting_ = false;
      if (!there) return false;
    }
    size_t k = from;
    for (; k < results_.size() && done_[k]; ++k) {
      held_ -= HeldBytes(*results_[k]);
      out->push_back(std::move(results_[k]));
    }
    written_ = k;
    const bool wake = waiting_workers_ > 0;
    lock.unlock();
    if (wake) space_.notify_all();
    return true;
  }
  void Close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    space_.notify_all();
  }

 private:
  // Called with the mutex held.
  bool CanTake() const {
    if (closed_ || next_ >= results_.size()) return true;
    const size_t ahead = next_ - written_;
    return ahead < window_ || (ahead < most_ && held_ <= kAheadBytes);
  }

  std::mutex mutex_;
  std::condition_variable space_, ready_;
  std::vector<std::unique_ptr<MemberResult>> results_;
  std::vector<std::unique_ptr<MemberResult>> spare_;  // emptied, to be filled
  std::vector<bool> done_;
  size_t next_ = 0;
  size_t written_ = 0;
  size_t held_ = 0;  // HeldBytes of the results not yet taken back
  size_t window_;
  size_t most_;
  int waiting_workers_ = 0;
  bool run_waiting_ = false;
  bool closed_ = false;
};

// The session a member starts with: the project's, without candidates or
// failed members (those of the members before it are not known yet).
CheckSession MemberSession(const CheckSession& project, const Str& path) {
  CheckSession s;
  s.current_source_file = path;
  s.project_path = project.project_path;
  s.project_folder = project.project_folder;
  s.startup_is_sub_main = project.startup_is_sub_main;
  return s;
}

enum class Pass { kFirst, kCrossReference };

// What a worker of the cross-reference pass leaves: for each entry of the
// run's two lists, whether the worker's copy still holds it.
struct WorkerKept {
  std::vector<char> modules;
  std::vector<char> publics;
  std::exception_ptr error;
};

// Entries of one file and line with one name are one declaration.
bool SameEntry(const ModuleVarCandidate& a, const ModuleVarCandidate& b) {
  return a.line == b.line && a.name == b.name && a.file == b.file;
}

// For each entry of `all`, whether `kept` still holds it. `kept` holds
// entries of `all` in their order; equal entries are used or not together
// (uses are found by name and file), so a walk in step finds them
// (SameEntry: the workers' copies hold no declaration lines).
std::vector<char> KeptMarks(const std::vector<ModuleVarCandidate>& all,
                            const std::vector<ModuleVarCandidate>& kept) {
  std::vector<char> marks(all.size(), 0);
  size_t at = 0;
  for (size_t k = 0; k < all.size() && at < kept.size(); ++k) {
    if (SameEntry(kept[at], all[k])) {
      marks[k] = 1;
      ++at;
    }
  }
  return marks;
}

// A candidate as a worker of the cross-reference pass needs it: the
// declaration line is only shown in the report.
std::vector<ModuleVarCandidate> WithoutDeclarations(
    const std::vector<ModuleVarCandidate>& list) {
  std::vector<ModuleVarCandidate> out;
  out.reserve(list.size());
  for (const ModuleVarCandidate& c : list) {
    ModuleVarCandidate light;
    light.name = c.name;
    light.file = c.file;
    light.line = c.line;
    out.push_back(std::move(light));
  }
  return out;
}

// `own` is the worker's own copy of the program state, taken before the
// workers start. In the first pass each member starts from the project's
// session; in the cross-reference pass the copy's candidate lists carry
// over from member to member, losing the entries this worker sees used.
// `listening`: the run has a FindingListener (read before the workers
// start: the run's thread takes it away while it reads a failed member
// again). `keep_words`: the first pass keeps the members' words for the
// cross-reference pass.
void Worker(Context& ctx, ProgramState* own, WorkerKept* kept, Pass pass,
            bool listening, bool keep_words,
            const std::vector<ProjectMember>& members, MemberQueue& queue,
            const std::atomic<bool>& stop) {
  ProgramState& state = *own;
  CheckSession project;
  std::exception_ptr error;          // of the copy: every member then gets it
  std::shared_ptr<KeptWords> words;  // of the member being read
  if (pass == Pass::kFirst) {
    project = MemberSession(state.session, Str());
    if (keep_words) {
      try {
        words = std::make_shared<KeptWords>();
      } catch (...) {
        error = std::current_exception();
      }
    }
  } else {
    // The run's lists stay as they are until the workers are done.
    const CheckSession& run = ctx.state.session;
    try {
      state.session.module_var_candidates =
          WithoutDeclarations(run.module_var_candidates);
      state.session.public_var_candidates =
          WithoutDeclarations(run.public_var_candidates);
    } catch (...) {
      error = std::current_exception();
    }
  }
  size_t i = 0;
  std::unique_ptr<MemberResult> result;
  while (queue.Take(&i, &result)) {
    try {
      if (error) std::rethrow_exception(error);
      if (pass == Pass::kFirst) {
        state.session = MemberSession(project, members[i].path);
        if (words) {
          words->ClearMember();
          state.session.kept_words = words;
        }
      } else {
        state.session.current_source_file = members[i].path;
        state.session.cancel_requested = false;
      }
      RecordingHost host(ctx.host, stop, state.session, result.get());
      RecordingListener listener(result.get());
      state.finding_listener = listening ? &listener : nullptr;
      state.outcome.messages.clear();
      Context local{ctx.platform, host, state};
      RecordingSink sink(local, result.get());
      result->count = CheckSourceFile(local, members[i].kind, sink);
      result->cancelled = state.session.cancel_requested;
      result->messages = std::move(state.outcome.messages);
      state.outcome.messages.clear();
      state.finding_listener = nullptr;
      if (pass == Pass::kFirst) {
        CandidateIndex::Settle(state.session);
        result->failed_members = std::move(state.session.failed_members);
        result->module_var_candidates =
            std::move(state.session.module_var_candidates);
        result->public_var_candidates =
            std::move(state.session.public_var_candidates);
        if (words) {
          result->words_given_up = !words->keeping();
          words->TakeMember(&result->kept_words);
        }
        state.session = CheckSession();
      }
    } catch (...) {
      result->error = std::current_exception();
    }
    queue.Put(i, std::move(result));
  }
  if (pass == Pass::kCrossReference) {
    // What this worker's copy kept, and the copy given back, here in the
    // worker's own thread rather than one worker after the other in the
    // run's thread.
    CandidateIndex::Settle(state.session);
    const CheckSession& run = ctx.state.session;
    try {
      if (!error) {
        kept->modules = KeptMarks(run.module_var_candidates,
                                  state.session.module_var_candidates);
        kept->publics = KeptMarks(run.public_var_candidates,
                                  state.session.public_var_candidates);
      }
    } catch (...) {
      kept->error = std::current_exception();
    }
    if (error) kept->error = error;
    std::vector<ModuleVarCandidate>().swap(state.session.module_var_candidates);
    std::vector<ModuleVarCandidate>().swap(state.session.public_var_candidates);
    state.session.candidate_index.reset();
  }
}

// Lines go to the result file in writes of about this size at most (the
// file's buffer takes a write whole).
constexpr size_t kPieceBytes = size_t{64} * 1024;

// Writes bytes..end, lines joined by CR LF, to the file: a line written
// with WriteRawLine gets its CR LF behind it, so lines joined by CR LF go
// out as they are, with the last one's CR LF. A long run of lines is cut
// at a CR LF into pieces.
void WriteJoinedLines(const char* bytes, const char* end, ResultFile& file) {
  while (static_cast<size_t>(end - bytes) > kPieceBytes) {
    const char* cut = bytes + kPieceBytes;
    while (cut + 1 < end && !(cut[0] == '\r' && cut[1] == '\n')) ++cut;
    if (cut + 1 >= end) break;
    file.WriteRawLine(bytes, static_cast<size_t>(cut - bytes));
    bytes = cut + 2;
  }
  file.WriteRawLine(bytes, static_cast<size_t>(end - bytes));
}

bool InFindingRun(const Event& e) {
  return e.type == Event::kFinding || e.type == Event::kMark;
}

// Does again what the member's analysis did, in its order, except that in
// a run of findings and marks (each finding is followed by its mark) the
// findings' lines are written first, in one go, and then the marks are
// shown: a mark only lights a box of the window, and the result file is
// the same.
void Replay(Context& ctx, const MemberResult& r, ResultFile& file,
            FindingSink& out) {
  std::vector<int>& messages = ctx.state.outcome.messages;
  messages.insert(messages.end(), r.messages.begin(), r.messages.end());
  size_t written = 0;  // where the lines written so far end in r.encoded
  const std::vector<Event>& events = r.events;
  for (size_t k = 0; k < events.size();) {
    const Event& e = events[k];
    if (InFindingRun(e)) {
      size_t last = k;
      size_t end = written;
      for (; last < events.size() && InFindingRun(events[last]); ++last) {
        if (events[last].type == Event::kFinding && events[last].kind > 0) {
          end = events[last].at;
        }
      }
      if (end > written) {
        // Without the last line's CR LF: WriteRawLine puts it.
        WriteJoinedLines(r.encoded.data() + written, r.encoded.data() + end - 2,
                         file);
        written = end;
      }
      for (; k < last; ++k) {
        if (events[k].type == Event::kMark) {
          ctx.host.ShowErrorMark(events[k].kind, events[k].module_check);
        }
      }
      continue;
    }
    switch (e.type) {
      case Event::kLine:
        out.WriteLine(r.texts[e.at]);
        break;
      case Event::kMessage:
        ctx.host.ShowMessageBox(r.texts[e.at]);
        break;
      case Event::kBeep:
        ctx.host.Beep();
        break;
      case Event::kRecord:
        if (ctx.state.finding_listener != nullptr) {
          ctx.state.finding_listener->OnRecord(r.records[e.at]);
        }
        break;
      case Event::kFinding:
      case Event::kMark:
        break;
    }
    ++k;
  }
}

bool TracksModuleVariables(const ProgramState& state) {
  return state.settings.module_variable_check &&
         !state.settings.function_list_mode;
}

// Brings the member's effects on the session in, as one job would have
// left them.
void MergeSession(Context& ctx, const ProjectMember& m, MemberResult& r,
                  const std::atomic<bool>& stop) {
  CheckSession& session = ctx.state.session;
  bool failed = !r.failed_members.empty();
  if (failed && TracksModuleVariables(ctx.state)) {
    // Read it again against the lists as they stand: its declarations and
    // its uses before the failure take effect in their order.
    // Nothing of it reaches the listener or the outcome a second time.
    SilentHost host(ctx.host, stop, session);
    SilentSink sink;
    Context again{ctx.platform, host, ctx.state};
    session.current_source_file = m.path;
    FindingListener* listener = ctx.state.finding_listener;
    const size_t messages = ctx.state.outcome.messages.size();
    ctx.state.finding_listener = nullptr;
    try {
      CheckSourceFile(again, m.kind, sink);
    } catch (...) {
      ctx.state.finding_listener = listener;
      ctx.state.outcome.messages.resize(messages);
      throw;
    }
    ctx.state.finding_listener = listener;
    ctx.state.outcome.messages.resize(messages);
    // Exact before the other members' entries are added behind the index.
    CandidateIndex::Settle(session);
  }
  if (session.kept_words) {
    // The words of a member read again are not kept twice (a member that
    // failed is passed over anyway).
    session.kept_words->ClearMember();
    if (r.words_given_up) {
      session.kept_words->GiveUp();
    } else {
      session.kept_words->AppendMember(r.kept_words);
    }
  }
  session.failed_members.insert(r.failed_members.begin(),
                                r.failed_members.end());
  if (failed && TracksModuleVariables(ctx.state)) return;
  if (r.module_var_candidates.empty() && r.public_var_candidates.empty()) {
    return;
  }
  // Through the index, which so stays in step with the lists: the
  // cross-reference pass finds it made (the run's thread waits for the
  // workers now and then; it would build it alone at the end).
  CandidateIndex& index = CandidateIndex::Of(session);
  for (ModuleVarCandidate& c : r.module_var_candidates) {
    index.Append(session, CandidateIndex::kModuleList, std::move(c));
  }
  for (ModuleVarCandidate& c : r.public_var_candidates) {
    index.Append(session, CandidateIndex::kPublicList, std::move(c));
  }
}

// The workers' copies of the program state, each without the session's
// candidate lists, index and kept words (a worker of the cross-reference
// pass copies the lists itself, in its own thread, and builds its own
// index; one of the first pass keeps its members' words itself).
std::vector<ProgramState> WorkerStates(ProgramState& state, size_t threads) {
  CheckSession& session = state.session;
  CandidateIndex::Settle(session);
  std::shared_ptr<KeptWords> words = std::move(session.kept_words);
  session.kept_words.reset();
  std::vector<ModuleVarCandidate> modules =
      std::move(session.module_var_candidates);
  std::vector<ModuleVarCandidate> publics =
      std::move(session.public_var_candidates);
  std::shared_ptr<CandidateIndex> index = std::move(session.candidate_index);
  session.module_var_candidates.clear();
  session.public_var_candidates.clear();
  std::vector<ProgramState> states(threads, state);
  for (ProgramState& s : states) s.session.defer_candidate_flush = true;
  session.module_var_candidates = std::move(modules);
  session.public_var_candidates = std::move(publics);
  session.candidate_index = std::move(index);
  session.kept_words = std::move(words);
  return states;
}

// The entries of `all` that every worker kept (`marks`: one list of
// KeptMarks for each worker).
std::vector<ModuleVarCandidate> KeptByAll(
    std::vector<ModuleVarCandidate> all,
    const std::vector<const std::vector<char>*>& marks) {
  std::vector<ModuleVarCandidate> out;
  for (size_t k = 0; k < all.size(); ++k) {
    bool everywhere = true;
    for (const std::vector<char>* m : marks) everywhere = everywhere && (*m)[k];
    if (everywhere) out.push_back(std::move(all[k]));
  }
  return out;
}

int RunInParallel(Context& ctx, const std::vector<ProjectMember>& members,
                  ResultFile& file, FindingSink& out, Pass pass) {
  CheckSession& session = ctx.state.session;
  const size_t jobs = static_cast<size_t>(std::max(1, ctx.state.jobs));
  // On a cache line of its own (nothing else is written beside it):
  // every worker reads it once per line.
  struct alignas(64) StopFlag {
    std::atomic<bool> value;
    char rest[64 - sizeof(std::atomic<bool>)];
  };
  auto stop_flag = std::make_unique<StopFlag>();
  std::atomic<bool>& stop = stop_flag->value;
  stop = session.cancel_requested;
  MemberQueue queue(members.size(), jobs * 2, jobs * kAheadPerJob);
  const size_t threads = std::min(jobs, members.size());
  std::vector<ProgramState> states = WorkerStates(ctx.state, threads);
  std::vector<WorkerKept> kept(threads);
  const bool listening = ctx.state.finding_listener != nullptr;
  const bool keep_words = pass == Pass::kFirst && session.kept_words &&
                          session.kept_words->keeping();
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads; ++t) {
    workers.emplace_back(Worker, std::ref(ctx), &states[t], &kept[t], pass,
                         listening, keep_words, std::cref(members),
                         std::ref(queue), std::cref(stop));
  }
  struct Joiner {
    MemberQueue& queue;
    std::vector<std::thread>& workers;
    std::atomic<bool>& stop;
    void Join() {
      stop = true;
      queue.Close();
      for (std::thread& w : workers) {
        if (w.joinable()) w.join();
      }
    }
    ~Joiner() { Join(); }
  } joiner{queue, workers, stop};

  int count = 0;
  size_t i = 0;
  std::vector<std::unique_ptr<MemberResult>> ready;
  while (i < members.size() && !session.cancel_requested) {
    while (!queue.TakeReady(i, std::chrono::milliseconds(50), &ready)) {
      ctx.host.YieldToWindow();
      if (session.cancel_requested) stop = true;
    }
    for (std::unique_ptr<MemberResult>& r : ready) {
      if (session.cancel_requested) break;
      if (r->error) std::rethrow_exception(r->error);
      session.current_source_file = members[i].path;
      ctx.host.SetPhaseText(members[i].path);
      Replay(ctx, *r, file, out);
      count += r->count;
      if (pass == Pass::kFirst) MergeSession(ctx, members[i], *r, stop);
      ctx.host.YieldToWindow();
      if (r->cancelled) session.cancel_requested = true;
      if (session.cancel_requested) stop = true;
      r->Reuse();
      ++i;
    }
  }
  if (pass == Pass::kCrossReference && i == members.size() &&
      !session.cancel_requested) {
    joiner.Join();
    std::vector<const std::vector<char>*> modules, publics;
    for (const WorkerKept& k : kept) {
      if (k.error) std::rethrow_exception(k.error);
      modules.push_back(&k.modules);
      publics.push_back(&k.publics);
    }
    session.module_var_candidates =
        KeptByAll(std::move(session.module_var_candidates), modules);
    session.public_var_candidates =
        KeptByAll(std::move(session.public_var_candidates), publics);
  }
  // After a stop the remaining members are not opened, as with one job.
  return count;
}

}  // namespace

void MarkKeptWordsInParallel(Context& ctx,
                             const std::vector<ProjectMember>& members) {
  CheckSession& session = ctx.state.session;
  CandidateIndex& index = CandidateIndex::Of(session);
  const KeptWords& kept = *session.kept_words;
  // The file ids here: FileId changes the index.
  constexpr uint32_t kPassedOver = UINT32_MAX;
  std::vector<uint32_t> files(members.size(), kPassedOver);
  for (size_t i = 0; i < members.size(); ++i) {
    if (session.failed_members.count(members[i].path) == 0) {
      files[i] = index.FileId(members[i].path);
    }
  }
  const size_t jobs = static_cast<size_t>(std::max(1, ctx.state.jobs));
  const size_t threads = std::min(jobs, members.size());
  // Members are taken this many at a time (a few hundred words each).
  constexpr size_t kTake = 8;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<KeptWordUses> uses(threads);
  std::vector<std::exception_ptr> errors(threads);
  std::mutex mutex;
  std::condition_variable done;
  size_t running = threads;
  auto look_up = [&](size_t t) {
    try {
      for (;;) {
        const size_t begin = next.fetch_add(kTake);
        if (begin >= members.size() || stop.load(std::memory_order_relaxed)) {
          break;
        }
        const size_t end = std::min(begin + kTake, members.size());
        for (size_t i = begin; i < end; ++i) {
          if (files[i] != kPassedOver) {
            FindKeptWordUses(index, kept, i, files[i], &uses[t]);
          }
        }
      }
    } catch (...) {
      errors[t] = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (--running == 0) done.notify_one();
  };
  std::vector<std::thread> workers;
  struct Joiner {
    std::vector<std::thread>& workers;
    std::atomic<bool>& stop;
    ~Joiner() {
      stop = true;
      for (std::thread& w : workers) {
        if (w.joinable()) w.join();
      }
    }
  } joiner{workers, stop};
  for (size_t t = 0; t < threads; ++t) workers.emplace_back(look_up, t);
  std::unique_lock<std::mutex> lock(mutex);
  while (running > 0) {
    const size_t at = std::min(next.load(), members.size() - 1);
    session.current_source_file = members[at].path;
    lock.unlock();
    ctx.host.SetPhaseText(members[at].path);
    ctx.host.YieldToWindow();
    if (session.cancel_requested) return;  // the joiner stops the threads
    lock.lock();
    done.wait_for(lock, std::chrono::milliseconds(50),
                  [&] { return running == 0; });
  }
  lock.unlock();
  for (std::thread& w : workers) w.join();
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  for (const KeptWordUses& u : uses) MarkKeptWordUses(index, u);
  session.current_source_file = members.back().path;
}

int OutputFindingsInParallel(Context& ctx, const std::vector<Finding>& findings,
                             ResultFile& file, int mark_kind,
                             bool mark_module) {
  // The lines of findings [k * per, (k + 1) * per), each with its CR LF,
  // and where each finding's lines end.
  struct Part {
    std::string bytes;
    std::vector<size_t> ends;
    std::exception_ptr error;
  };
  const size_t jobs = static_cast<size_t>(std::max(1, ctx.state.jobs));
  const size_t threads = std::max<size_t>(1, std::min(jobs, findings.size()));
  const size_t per = (findings.size() + threads - 1) / threads;
  std::vector<Part> parts(threads);
  auto put_together = [&](size_t k) {
    Part& part = parts[k];
    try {
      struct Encoder : FindingLines {
        explicit Encoder(std::string& bytes)
            : FindingLines(bytes, /*line_ends=*/true) {}
        void LineEnd() override {}
      } encoder(part.bytes);
      const size_t end = std::min(findings.size(), (k + 1) * per);
      for (size_t i = k * per; i < end; ++i) {
        FormatFinding(ctx, findings[i], encoder);
        part.ends.push_back(part.bytes.size());
      }
    } catch (...) {
      part.error = std::current_exception();
    }
  };
  {
    // The state is only read meanwhile: this thread waits.
    std::vector<std::thread> workers;
    struct Joiner {
      std::vector<std::thread>& workers;
      ~Joiner() {
        for (std::thread& w : workers) w.join();
      }
    } joiner{workers};
    for (size_t k = 1; k < threads; ++k) workers.emplace_back(put_together, k);
    put_together(0);
  }
  const bool listening = ctx.state.finding_listener != nullptr;
  size_t i = 0;
  for (const Part& part : parts) {
    if (part.error) std::rethrow_exception(part.error);
    size_t written = 0;
    for (size_t e = 0; e < part.ends.size(); ++e) {
      // One finding at a time for the listener, else all of the part.
      if (!listening && e + 1 < part.ends.size()) continue;
      const size_t end = part.ends[e];
      if (end > written) {
        // Without the last line's CR LF: WriteRawLine puts it.
        WriteJoinedLines(part.bytes.data() + written,
                         part.bytes.data() + end - 2, file);
        written = end;
      }
      const size_t first = listening ? i + e : i;
      for (size_t f = first; f <= i + e; ++f) {
        if (listening) NotifyFinding(ctx, findings[f]);
        ctx.host.ShowErrorMark(mark_kind, mark_module);
      }
    }
    i += part.ends.size();
  }
  return static_cast<int>(findings.size());
}

int RunFirstPassInParallel(Context& ctx,
                           const std::vector<ProjectMember>& members,
                           ResultFile& file, FindingSink& out) {
  return RunInParallel(ctx, members, file, out, Pass::kFirst);
}

void RunCrossReferencePassInParallel(Context& ctx,
                                     const std::vector<ProjectMember>& members,
                                     ResultFile& file, FindingSink& out) {
  RunInParallel(ctx, members, file, out, Pass::kCrossReference);
}

}  // namespace zk
