// The Linux program's baseline between the run and the machine formats:
// which records go on, how they are marked, what the file becomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "cli/baseline_run_posix.h"
#include "cli/byte_file_posix.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

class Recorder : public FindingListener {
 public:
  void OnRecord(const FindingRecord& r) override { records.push_back(r); }
  void OnProjectStart(const Str& p) override { projects.push_back(p); }
  std::vector<FindingRecord> records;
  std::vector<Str> projects;
};

FindingRecord Finding(const char16_t* member, int kind, const char16_t* source,
                      int line) {
  FindingRecord r;
  r.project = u"\\w\\repo\\App.vbp";
  r.project_folder = u"\\w\\repo\\";
  r.member = member;
  r.kind = kind;
  r.line = line;
  r.procedure = u"Main";
  r.source_text = source;
  r.detail = u"detail";
  return r;
}

class BaselineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("zenkaro_baseline_" + std::to_string(random()));
    fs::create_directories(dir_);
    settings_.switches.fill(true);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // One run of the given records, as the program makes it.
  bool Run(BaselineMode mode, const std::vector<FindingRecord>& records,
           Recorder* next, bool keep_held, std::vector<std::string>* lines) {
    BaselineRun run(mode, "b.json", dir_.string(), Language::kEnglish);
    std::string error;
    if (!run.Load(&error)) return false;
    run.SetNext(next, keep_held);
    run.OnProjectStart(u"\\w\\repo\\App.vbp");
    for (const FindingRecord& r : records) run.OnRecord(r);
    new_count_ = run.new_count();
    return run.Finish(true, settings_, lines, &error);
  }
  std::string File() {
    std::string bytes, error;
    ReadByteFile((dir_ / "b.json").string(), &bytes, &error);
    return bytes;
  }

  fs::path dir_;
  CheckSettings settings_;
  int new_count_ = -1;
};

TEST_F(BaselineRunTest, HeldFindingsStayBackOrAreMarked) {
  const FindingRecord left = Finding(u"lib\\A.bas", 5, u"s = Left(t, 1)", 4);
  const FindingRecord trim = Finding(u"lib\\A.bas", 5, u"s = Trim(t)", 5);
  FindingRecord failure;
  failure.type = FindingRecord::Type::kFailure;
  failure.project = left.project;
  std::vector<std::string> lines;
  ASSERT_TRUE(Run(BaselineMode::kWrite, {left, trim}, nullptr, true, &lines));
  EXPECT_EQ(lines, std::vector<std::string>{
                       "b.json: baseline written (findings: 2, entries: 2)"});
  // The project is keyed relative to the baseline's folder ("\w\repo" is
  // no folder of dir_), the member with "/".
  EXPECT_NE(File().find("\"project\":\"" +
                        RelativePosixPath(dir_.string(), "/w/repo/App.vbp") +
                        "\",\"file\":\"lib/A.bas\""),
            std::string::npos)
      << File();
  const std::string written = File();

  // Lines moved (other line numbers), one Left more: that one is new.
  FindingRecord left_again = left;
  left_again.line = 9;
  const std::vector<FindingRecord> run = {trim, left, failure, left_again};
  Recorder gnu;
  ASSERT_TRUE(Run(BaselineMode::kCheck, run, &gnu, false, &lines));
  EXPECT_EQ(new_count_, 1);
  ASSERT_EQ(gnu.records.size(), 2u);
  EXPECT_EQ(gnu.records[0].type, FindingRecord::Type::kFailure);
  EXPECT_EQ(gnu.records[1].line, 9);
  EXPECT_EQ(gnu.records[1].baseline_state, FindingRecord::BaselineState::kNone);
  EXPECT_EQ(gnu.projects.size(), 1u);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "findings: 3 in all, 2 held by the baseline, 1 new; "
                       "baseline entries fixed (no longer found): 0"});

  Recorder sarif;
  ASSERT_TRUE(Run(BaselineMode::kCheck, run, &sarif, true, &lines));
  ASSERT_EQ(sarif.records.size(), 4u);
  using State = FindingRecord::BaselineState;
  EXPECT_EQ(sarif.records[0].baseline_state, State::kUnchanged);
  EXPECT_EQ(sarif.records[1].baseline_state, State::kUnchanged);
  EXPECT_EQ(sarif.records[2].baseline_state, State::kNone);  // the failure
  EXPECT_EQ(sarif.records[3].baseline_state, State::kNew);
  EXPECT_EQ(File(), written);  // --baseline never writes

  // Trim fixed, but the check of kind 5 off: nothing is fixed, nothing
  // dropped; with it on, the entry goes.
  settings_.switches[5] = false;
  ASSERT_TRUE(Run(BaselineMode::kUpdate, {left}, nullptr, false, &lines));
  EXPECT_EQ(File(), written);
  settings_.switches[5] = true;
  ASSERT_TRUE(Run(BaselineMode::kUpdate, {left}, nullptr, false, &lines));
  EXPECT_EQ(lines.back(), "b.json: fixed entries dropped from the baseline: 1");
  EXPECT_EQ(File().find("Trim"), std::string::npos);
  EXPECT_NE(File().find("Left"), std::string::npos);
}

}  // namespace
}  // namespace zk
