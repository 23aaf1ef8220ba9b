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
#include "run/finding.h"

namespace zk {

namespace {

// One thing a member's analysis did that reaches the result file or the
// window, kept to be done again in member order.
struct Event {
  enum Type { kFinding, kLine, kMark, kMessage, kBeep, kRecord } type;
  Str text;      // kLine, kMessage
  int kind = 0;  // kMark
  bool module_check = false;
  // kFinding: its lines, MemberResult::line_ends[first_line] on. (The
  // finding itself is not kept: it would double the memory of the members
  // in flight.)
  uint32_t first_line = 0;
  uint32_t line_count = 0;
  // kRecord: what the run's FindingListener gets (only when it has one).
  std::shared_ptr<const FindingRecord> record = nullptr;
};

// The result of one member's analysis.
struct MemberResult {
  std::vector<Event> events;
  // The lines of its findings as OutputCheckError writes them, in the ANSI
  // code page one after the other, and where each ends in `encoded`: one
  // buffer for the member, not one per finding.
  std::string encoded;
  std::vector<uint32_t> line_ends;
  int count = 0;
  bool cancelled = false;  // the analysis saw the stop
  std::unordered_set<Str> failed_members;
  std::vector<int> messages;  // numbered messages shown, for the outcome
  std::vector<ModuleVarCandidate> module_var_candidates;
  std::vector<ModuleVarCandidate> public_var_candidates;
  std::exception_ptr error;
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
    Event e{Event::kFinding, Str()};
    e.first_line = static_cast<uint32_t>(result_->line_ends.size());
    struct Encoder : FindingLines {
      Encoder(Platform& p, MemberResult& r) : platform(p), result(r) {}
      void Line(StrView text) override {
        result.encoded += platform.ToAnsi(text);
        result.line_ends.push_back(
            static_cast<uint32_t>(result.encoded.size()));
      }
      Platform& platform;
      MemberResult& result;
    } encoder(ctx_.platform, *result_);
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
    e.line_count =
        static_cast<uint32_t>(result_->line_ends.size()) - e.first_line;
    result_->events.push_back(std::move(e));
    NotifyFinding(ctx_, finding);  // to the RecordingListener, if any
  }
  void WriteLine(StrView text) override {
    result_->events.push_back(Event{Event::kLine, Str(text)});
  }

 private:
  Context& ctx_;
  MemberResult* result_;
};

// The run's FindingListener as a worker sees it: the records are kept to be
// given to the real one in member order.
class RecordingListener : public FindingListener {
 public:
  explicit RecordingListener(std::vector<Event>* events) : events_(events) {}
  void OnRecord(const FindingRecord& record) override {
    Event e{Event::kRecord, Str()};
    e.record = std::make_shared<const FindingRecord>(record);
    events_->push_back(std::move(e));
  }

 private:
  std::vector<Event>* events_;
};

// The window as a worker sees it: marks, messages and beeps are recorded,
// switch values read from the real window (nobody changes them during a
// run), a yield only looks at the stop flag.
class RecordingHost : public RunHost {
 public:
  RecordingHost(RunHost& real, const std::atomic<bool>& stop,
                CheckSession& session, std::vector<Event>* events)
      : real_(real), stop_(stop), session_(session), events_(events) {}

  void SetIdleState(bool) override {}
  void ShowErrorMark(int kind, bool module_check) override {
    Event e{Event::kMark, Str()};
    e.kind = kind;
    e.module_check = module_check;
    events_->push_back(std::move(e));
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
    events_->push_back(Event{Event::kMessage, text});
  }
  void Beep() override { events_->push_back(Event{Event::kBeep, Str()}); }

 private:
  RunHost& real_;
  const std::atomic<bool>& stop_;
  CheckSession& session_;
  std::vector<Event>* events_;
};

// A window that shows nothing: for reading a member again without output.
class SilentHost : public RecordingHost {
 public:
  SilentHost(RunHost& real, const std::atomic<bool>& stop,
             CheckSession& session)
      : RecordingHost(real, stop, session, &dropped_) {}
  void ShowErrorMark(int, bool) override {}
  void ShowMessageBox(const Str&) override {}
  void Beep() override {}

 private:
  std::vector<Event> dropped_;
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

// What a member's result holds in memory, roughly.
size_t HeldBytes(const MemberResult& r) {
  return r.encoded.capacity() + r.events.capacity() * sizeof(Event) +
         r.line_ends.capacity() * sizeof(uint32_t) +
         (r.module_var_candidates.size() + r.public_var_candidates.size()) *
             sizeof(ModuleVarCandidate);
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

  // The next member to analyse, or false when there is none (or the run
  // ends). Waits while the members in flight fill the window.
  bool Take(size_t* index) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!CanTake()) {
      ++waiting_workers_;
      space_.wait(lock, [&] { return CanTake(); });
      --waiting_workers_;
    }
    if (closed_ || next_ >= results_.size()) return false;
    *index = next_++;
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
  // false when member `from` is not there after `timeout`.
  bool TakeReady(size_t from, std::chrono::milliseconds timeout,
                 std::vector<std::unique_ptr<MemberResult>>* out) {
    out->clear();
    std::unique_lock<std::mutex> lock(mutex_);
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
void Worker(Context& ctx, ProgramState* own, Pass pass,
            const std::vector<ProjectMember>& members, MemberQueue& queue,
            const std::atomic<bool>& stop) {
  ProgramState& state = *own;
  const bool listening = ctx.state.finding_listener != nullptr;
  CheckSession project;
  std::exception_ptr error;  // of the copy: every member then gets it
  if (pass == Pass::kFirst) {
    project = MemberSession(state.session, Str());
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
  while (queue.Take(&i)) {
    auto result = std::make_unique<MemberResult>();
    try {
      if (error) std::rethrow_exception(error);
      if (pass == Pass::kFirst) {
        state.session = MemberSession(project, members[i].path);
      } else {
        state.session.current_source_file = members[i].path;
        state.session.cancel_requested = false;
      }
      RecordingHost host(ctx.host, stop, state.session, &result->events);
      RecordingListener listener(&result->events);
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
        state.session = CheckSession();
      }
    } catch (...) {
      result->error = std::current_exception();
    }
    queue.Put(i, std::move(result));
  }
  if (pass == Pass::kCrossReference) CandidateIndex::Settle(state.session);
}

void Replay(Context& ctx, const MemberResult& r, ResultFile& file,
            FindingSink& out) {
  std::vector<int>& messages = ctx.state.outcome.messages;
  messages.insert(messages.end(), r.messages.begin(), r.messages.end());
  std::string line;
  for (const Event& e : r.events) {
    switch (e.type) {
      case Event::kFinding:
        for (uint32_t k = e.first_line; k < e.first_line + e.line_count; ++k) {
          const uint32_t start = k == 0 ? 0 : r.line_ends[k - 1];
          line.assign(r.encoded, start, r.line_ends[k] - start);
          file.WriteRawLine(line);
        }
        break;
      case Event::kLine:
        out.WriteLine(e.text);
        break;
      case Event::kMark:
        ctx.host.ShowErrorMark(e.kind, e.module_check);
        break;
      case Event::kMessage:
        ctx.host.ShowMessageBox(e.text);
        break;
      case Event::kBeep:
        ctx.host.Beep();
        break;
      case Event::kRecord:
        if (ctx.state.finding_listener != nullptr) {
          ctx.state.finding_listener->OnRecord(*e.record);
        }
        break;
    }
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
  session.failed_members.insert(r.failed_members.begin(),
                                r.failed_members.end());
  if (failed && TracksModuleVariables(ctx.state)) return;
  for (ModuleVarCandidate& c : r.module_var_candidates) {
    session.module_var_candidates.push_back(std::move(c));
  }
  for (ModuleVarCandidate& c : r.public_var_candidates) {
    session.public_var_candidates.push_back(std::move(c));
  }
}

// Entries of one file and line with one name are one declaration.
bool SameEntry(const ModuleVarCandidate& a, const ModuleVarCandidate& b) {
  return a.line == b.line && a.name == b.name && a.file == b.file;
}

// The workers' copies of the program state, each without the session's
// candidate lists and index (a worker of the cross-reference pass copies
// the lists itself, in its own thread, and builds its own index).
std::vector<ProgramState> WorkerStates(ProgramState& state, size_t threads) {
  CheckSession& session = state.session;
  CandidateIndex::Settle(session);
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
  return states;
}

// The entries of `all` that every list of `kept` still holds. Each list of
// `kept` holds entries of `all` in their order; equal entries are used or
// not together (uses are found by name and file), so a walk in step finds
// them (SameEntry: the workers' copies hold no declaration lines).
std::vector<ModuleVarCandidate> KeptByAll(
    std::vector<ModuleVarCandidate> all,
    const std::vector<const std::vector<ModuleVarCandidate>*>& kept) {
  std::vector<size_t> at(kept.size(), 0);
  std::vector<ModuleVarCandidate> out;
  for (ModuleVarCandidate& entry : all) {
    bool everywhere = true;
    for (size_t w = 0; w < kept.size(); ++w) {
      const auto& list = *kept[w];
      if (at[w] < list.size() && SameEntry(list[at[w]], entry)) {
        ++at[w];
      } else {
        everywhere = false;
      }
    }
    if (everywhere) out.push_back(std::move(entry));
  }
  return out;
}

int RunInParallel(Context& ctx, const std::vector<ProjectMember>& members,
                  ResultFile& file, FindingSink& out, Pass pass) {
  CheckSession& session = ctx.state.session;
  const size_t jobs = static_cast<size_t>(std::max(1, ctx.state.jobs));
  // On a cache line of its own: every worker reads it once per line.
  alignas(64) std::atomic<bool> stop{session.cancel_requested};
  MemberQueue queue(members.size(), jobs * 2, jobs * kAheadPerJob);
  const size_t threads = std::min(jobs, members.size());
  std::vector<ProgramState> states = WorkerStates(ctx.state, threads);
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads; ++t) {
    workers.emplace_back(Worker, std::ref(ctx), &states[t], pass,
                         std::cref(members), std::ref(queue), std::cref(stop));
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
      r.reset();
      ++i;
    }
  }
  if (pass == Pass::kCrossReference && i == members.size() &&
      !session.cancel_requested) {
    joiner.Join();
    std::vector<const std::vector<ModuleVarCandidate>*> modules, publics;
    for (const ProgramState& s : states) {
      modules.push_back(&s.session.module_var_candidates);
      publics.push_back(&s.session.public_var_candidates);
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
