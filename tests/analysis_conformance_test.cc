// Corner cases of the source analysis found in review: each case pins down
// one rule of how a member's lines are read and checked.
#include <gtest/gtest.h>

#include "check_test_support.h"

namespace zk {
namespace {

using ConformanceTest = CheckTest;

// The scan yields once after showing the file's path and once before each
// logical line, and no more: a stop requested after the last line came too
// late for this file, whose end-of-file checks still run.
TEST_F(ConformanceTest, TheScanYieldsOncePerLogicalLine) {
  OnlySwitches({kOptionExplicit});
  const Lines lines = {"Private Sub A()", "    x = 1 _", "      + 2",
                       "End Sub"};
  EXPECT_EQ(1u, Scan(lines).size());
  EXPECT_EQ(4, host_.yields);  // the start, then three logical lines

  host_.yields = 0;
  host_.cancel_at_yield = 5;  // would be a yield after the last line
  EXPECT_EQ(1u, Scan(lines).size());
  EXPECT_EQ(4, host_.yields);
  EXPECT_FALSE(state_.session.cancel_requested);

  host_.yields = 0;
  host_.cancel_at_yield = 4;  // before the last line: no end-of-file check
  EXPECT_TRUE(Scan(lines).empty());
  EXPECT_EQ(0, count_);
}

}  // namespace
}  // namespace zk
