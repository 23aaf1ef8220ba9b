// What only the Windows platform does: it takes the ANSI code page from the
// system, so its tables must agree with the system's own conversions.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace zk {
namespace {

TEST(Win32PlatformTest, RunsWithCodePage932) {
  // Result files and the expected files of the tests are code page 932.
  ASSERT_EQ(GetACP(), 932u);
}

TEST(Win32PlatformTest, DecodesValidTextAsTheSystemDoes) {
  auto platform = MakeSystemPlatform();
  std::string bytes;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t c;
      if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, &c, 1) ==
          1) {
        bytes.append(pair, 2);
      }
    }
  }
  for (int b = 0x20; b < 0x100; ++b) {
    if (!IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(b))) {
      bytes.push_back(static_cast<char>(b));
    }
  }
  std::wstring expected(bytes.size(), L'\0');
  expected.resize(MultiByteToWideChar(
      CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), expected.data(),
      static_cast<int>(expected.size())));
  const Str text = platform->FromAnsi(bytes);
  ASSERT_EQ(text.size(), expected.size());
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_EQ(int{text[i]}, int{expected[i]}) << "character " << i;
  }
}

TEST(Win32PlatformTest, EncodesAsTheSystemDoesWithoutBestFit) {
  auto platform = MakeSystemPlatform();
  int differences = 0;
  for (int c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const wchar_t w = static_cast<wchar_t>(c);
    char bytes[8];
    BOOL used_default = FALSE;
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &w, 1, bytes,
                            sizeof bytes, nullptr, &used_default);
    const std::string expected =
        used_default ? std::string("?") : std::string(bytes, n);
    const std::string got = platform->ToAnsi(Str(1, static_cast<char16_t>(c)));
    if (got != expected && ++differences <= 10) {
      ADD_FAILURE() << "U+" << std::hex << c;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(Win32PlatformTest, ReadsTheEnvironment) {
  auto platform = MakeSystemPlatform();
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZENKARO_TEST_VALUE", L"C:\\資料"));
  EXPECT_EQ(platform->GetEnv(u"zenkaro_test_value"), u"C:\\資料");
  SetEnvironmentVariableW(L"ZENKARO_TEST_VALUE", nullptr);
  EXPECT_EQ(platform->GetEnv(u"ZENKARO_TEST_VALUE"), u"");
}

}  // namespace
}  // namespace zk
