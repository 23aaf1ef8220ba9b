// The UTF-8 that the machine formats append in place against ToUtf8, the
// plain rule it stands for (surrogates with and without their pair
// included).
#include "text/utf8_append.h"

#include <gtest/gtest.h>

#include <random>

namespace zk {
namespace {

TEST(AppendUtf8, RandomTextAsToUtf8) {
  std::mt19937 rng(7);
  static const char16_t kUnits[] = {u'a',   u' ',   0x7F,   0x80,   0x7FF,
                                    0x800,  0x3042, 0xFF76, 0xD83D, 0xDE00,
                                    0xDBFF, 0xDC00, 0xFFFF, 0xE000, u'\\'};
  for (int round = 0; round < 20000; ++round) {
    Str s;
    const int n = static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) {
      s += rng() % 3 == 0 ? static_cast<char16_t>(rng() % 0x10000)
                          : kUnits[rng() % (sizeof kUnits / sizeof kUnits[0])];
    }
    std::string out = "prefix";
    AppendUtf8(s, &out);
    ASSERT_EQ(out, "prefix" + ToUtf8(s));
  }
}

}  // namespace
}  // namespace zk
