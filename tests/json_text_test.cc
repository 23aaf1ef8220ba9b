// The appended UTF-8 and JSON strings of the machine formats against the
// plain rules they stand for: ToUtf8, and the JSON library's compact dump.
#include "text/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

namespace zk {
namespace {

using Json = nlohmann::json;

std::string LibraryDump(const std::string& s) {
  return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The strict handler makes dump throw a type_error on ill-formed UTF-8, which turns the library
// into the judge of validity for the random test.
bool LibraryCallsItUtf8(const std::string& s) {
  try {
    (void)Json(s).dump(-1, ' ', false, Json::error_handler_t::strict);
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

TEST(JsonText, Cases) {
  static const struct {
    const char* in;
    const char* out;  // nullptr: not well-formed UTF-8
  } cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"\xe6\x9a\x97\xef\xbd\xb5", "\"\xe6\x9a\x97\xef\xbd\xb5\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"a\x80", nullptr},             // a continuation byte alone
      {"\xc0\xaf", nullptr},          // overlong
      {"\xed\xa0\x80", nullptr},      // a surrogate
      {"\xf4\x90\x80\x80", nullptr},  // beyond U+10FFFF
      {"\xe6\x9a", nullptr},          // cut short
  };
  for (const auto& c : cases) {
    // The leading "x" shows that the function appends to what is there, and that a refused string
    // leaves the output untouched, with no opening quote or half-written text.
    std::string out = "x";
    const bool ok = AppendJsonString(c.in, &out);
    if (c.out == nullptr) {
      EXPECT_FALSE(ok) << c.in;
      EXPECT_EQ(out, "x");
    } else {
      EXPECT_TRUE(ok) << c.in;
      EXPECT_EQ(out, std::string("x") + c.out);
      EXPECT_EQ(out.substr(1), LibraryDump(c.in));
    }
  }
}

// Random bytes, drawn so that quotes, controls, well-formed and broken
// sequences all come often.
TEST(JsonText, RandomBytesAsTheLibraryWritesThem) {
  // The fixed seed makes each run draw the same strings, so a failure can be repeated.
  std::mt19937 rng(20261220);
  // Neighbouring pieces can join into a new character: "\xc3" followed by "\x80" is well-formed,
  // though each alone is not. Validity therefore has to be judged on the finished string.
  static const char* const kPieces[] = {"a",
                                        " ",
                                        "\"",
                                        "\\",
                                        "\n",
                                        "\x01",
                                        "\x7f",
                                        "\xc3\xa9",
                                        "\xe3\x81\x82",
                                        "\xf0\x9f\x98\x80",
                                        "\x80",
                                        "\xc3",
                                        "\xe3\x81",
                                        "\xed\xa0\x80",
                                        "\xf4\x90\x80\x80",
                                        "\xc0\x80",
                                        "\xff",
                                        "%",
                                        ","};
  constexpr int kPieceCount = sizeof kPieces / sizeof kPieces[0];
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      if (rng() % 4 == 0) {
        // Raw bytes can include zero, which the pieces above cannot supply because they are added
        // as C strings.
        s += static_cast<char>(rng() % 256);
      } else {
        s += kPieces[rng() % kPieceCount];
      }
    }
    std::string out;
    const bool ok = AppendJsonString(s, &out);
    // Both must agree on refusal too. The text is compared only when the string was accepted,
    // since the library would write replacement characters for the rest.
    ASSERT_EQ(ok, LibraryCallsItUtf8(s)) << testing::PrintToString(s);
    if (ok) {
      ASSERT_EQ(out, LibraryDump(s)) << testing::PrintToString(s);
    }
  }
}

TEST(AppendUtf8, RandomTextAsToUtf8AndItsJson) {
  std::mt19937 rng(7);
  // The values sit on both sides of the steps from one to two bytes (0x7F, 0x80) and from two to
  // three (0x7FF, 0x800). Surrogate halves are drawn separately, so proper pairs, lone halves and
  // reversed pairs can all occur.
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
    std::string json = "prefix", plain = "prefix";
    AppendJsonText(s, &json);
    // This must succeed even for text with lone surrogates, so ToUtf8 has to return well-formed
    // UTF-8 for whatever units it is given.
    ASSERT_TRUE(AppendJsonString(ToUtf8(s), &plain));
    ASSERT_EQ(json, plain);
    // Dropping the six characters of "prefix" leaves the JSON string alone.
    ASSERT_EQ(json.substr(6), LibraryDump(ToUtf8(s)));
  }
}

}  // namespace
}  // namespace zk
