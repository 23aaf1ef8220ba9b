// One test per golden case folder under tests/fixtures (see
// support/golden.h): Golden.<case>.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zk {
namespace {

// Every case folder (a folder under tests/fixtures holding args.txt).
const char* const kGoldenCases[] = {
    "report_list",
    "report_csv",
    "run_member_twice_other_case",
    "scan_line_numbers",
    "scan_line_numbers_tagjump",
    "run_msg100_short_name",
    "run_msg100_no_backslash",
    "run_msg100_wrong_extension",
    "run_msg100_empty_group",
    "run_group_lines",
    "run_missing_project",
    "run_missing_project_folder",
    "run_type_only",
    "run_missing_members",
    "run_grouping_order",
    "run_header_tables",
    "run_fixed_log_two_projects",
    "run_csv_mode",
    "run_function_list_header",
    "run_module_variables",
    "checks_heads",
    "checks_events",
    "checks_case_sensitive",
    "checks_locals",
    "checks_body",
    "checks_designer",
    "checks_bad_input",
    "modvar_tracking",
    "modvar_group_second_project",
    "unusedproc_sub_main",
    "funclist_rows",
    // Bad input: one odd kind of file each (make_bad_cases.py).
    "bad_nul_bytes",
    "bad_no_line_break",
    "bad_lone_cr",
    "bad_invalid_cp932",
    "bad_5c_trail",
    "bad_long_line",
    "bad_nested_parens",
    "bad_unclosed_literals",
    "bad_continuation_last_line",
    "bad_head_without_paren",
    "bad_begin_lines",
    "bad_project_lists_itself",
    "bad_group_lists_itself",
    "bad_long_member_path",
    "bad_japanese_folder",
    // Sources in another code page (codepage.txt).
    "cp1252_project",
    "run_jobs_members",
    // English texts (lang.txt): a Windows-1252 project, CP932 projects.
    "cp1252_english",
    "english_cp932",
    "english_function_list",
    "english_fixed_log_csv",
};

class GoldenCaseTest : public ::testing::Test {
 public:
  GoldenCaseTest(std::string name, int jobs)
      : name_(std::move(name)), jobs_(jobs) {}
  void TestBody() override { RunGoldenCase(name_, jobs_); }

 private:
  std::string name_;
  int jobs_;
};

// Registers Golden.<case> for every listed case before the tests run, and
// GoldenJobs<n>.<case>: the same case with n members analysed at once, which
// must write the same files and show the same messages.
const bool kRegistered = [] {
  for (int jobs : {1, 2, 5}) {
    const std::string suite =
        jobs == 1 ? "Golden" : "GoldenJobs" + std::to_string(jobs);
    for (const char* name : kGoldenCases) {
      ::testing::RegisterTest(suite.c_str(), name, nullptr, nullptr, __FILE__,
                              __LINE__, [name, jobs]() -> ::testing::Test* {
                                return new GoldenCaseTest(name, jobs);
                              });
    }
  }
  return true;
}();

TEST(GoldenTable, ListsEveryCaseFolder) {
  namespace fs = std::filesystem;
  std::vector<std::string> listed(std::begin(kGoldenCases),
                                  std::end(kGoldenCases));
  for (const fs::directory_entry& e :
       fs::directory_iterator(golden::FixtureRoot())) {
    if (!fs::exists(e.path() / "args.txt")) continue;
    std::string name = e.path().filename().string();
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
        << name << " is not in kGoldenCases";
  }
}

}  // namespace
}  // namespace zk
