// The code pages that sources may be written in, converted alike on Linux
// (glibc's iconv with corrections) and on Windows (the system's own tables,
// here under Wine): the same fingerprints of every conversion hold in both
// builds. scripts/compare-codepages.sh writes both builds' full descriptions
// and shows where they differ; it also prints the fingerprints to put here
// when a code page is added.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "support/codepage_dump.h"

namespace zk {
namespace {

// The fingerprints of Windows' conversions (Wine 8.0), see codepage_dump.h.
const struct {
  int codepage;
  uint64_t fingerprint;
} kWindowsFingerprints[] = {
    {932, 0x2EB95F124844F10Aull},  {874, 0x022E87B2F54E0AB2ull},
    {936, 0xDE4BC745AC429F7Aull},  {949, 0x7CB4F4903C5E04ABull},
    {950, 0xD84A9743CFF8345Dull},  {1250, 0x79465CCBC3D851B1ull},
    {1251, 0xC587B0B945DAEB93ull}, {1252, 0x51017C626516CAA7ull},
    {1253, 0xA2950DCFC6543291ull}, {1254, 0x61568A6787ED3D96ull},
    {1256, 0x94B20F322C734F97ull}, {1257, 0xB55B755B7423DC50ull},
};

// With ZENKARO_CODEPAGE_DUMP set to a folder, the descriptions are written
// there as cpN.txt.
void MaybeWriteDescription(int codepage, const std::string& description) {
  const char* folder = std::getenv("ZENKARO_CODEPAGE_DUMP");
  if (folder == nullptr || *folder == '\0') return;
  std::ofstream out(
      std::string(folder) + "/cp" + std::to_string(codepage) + ".txt",
      std::ios::binary);
  out << description;
}

// Text in a code page that sources are written in, both ways.
struct RoundTripCase {
  int codepage;
  std::string bytes;
  Str text;
};

const RoundTripCase kRoundTripCases[] = {
    {1252,
     "M\xF3"
     "dulo A\xF1o \x80",
     u"Módulo Año €"},
    // Bytes that the code page leaves undefined are C1 controls on Windows.
    {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
    {1250, "\x8A\xB3", u"Šł"},
    {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
    {1253, "\xC1\xE8\xDE\xED\xE1", u"Αθήνα"},
    {1253, "\xAA\xD2\xFF", u"\uF8F9\uF8FA\uF8FB"},
    {1254, "\xD0\xFD\xFE\xC7", u"ĞışÇ"},
    {1256, "\xC7\x81", u"اپ"},
    {1257, "\xC0\xFE\xA1", u"Ąž\uF8FC"},
    {874, "\xA1\xDB\xFF", u"ก\uF8C1\uF8C8"},
    {936, "\xBA\xBA\xD7\xD6\x80\xFF", u"汉字€\uF8F5"},
    // The user-defined areas and the cells that GBK leaves empty.
    {936, "\xAA\xA1\xF8\xA1\xA1\x40\xA2\xAB\xFE\xA0",
     u"\uE000\uE234\uE4C6\uE766\uE864"},
    {949, "\xC7\xD1\xB1\xDB\xC9\xA1\xFE\xFE\x80\xFF",
     u"한글\uE000\uE0BB\u0080\uF8F7"},
    {950, "\xC1\x63\xC5\xE9\xFA\x40\x81\x40\xA0\xFE",
     u"繁體\uE000\uEEB8\uEEB7"},
    // Box drawing that two pairs decode to: Windows writes the later one.
    {950, "\xF9\xF9\xF9\xE9", u"\u2550\u255E"},
    {932, "\x8A\xBF\x8E\x9A\xB1", u"漢字ｱ"},
};

// Bytes that decode to other characters than they would in code page 932,
// and characters that become "?".
const RoundTripCase kDecodeCases[] = {
    {936, "\x81 A\xFF", u"\uFFFD A\uF8F5"},
    {949, "\xC7", u"\uFFFD"},
    {950, "\xA2\xA4", u"\u2550"},
};

const RoundTripCase kEncodeCases[] = {
    // No best fit: "Ā" stays "?" rather than becoming "A".
    {1252, "?A?e", u"漢A\u0100e"},
    {1251, "?\xE0", u"éа"},
    {936, "??", u"ｱ\uFFFD"},
    {950, "\xF9\xF9", u"\u2550"},
};

TEST(CodePageTest, DecodesAndEncodesText) {
  for (const RoundTripCase& c : kRoundTripCases) {
    std::unique_ptr<Platform> platform = MakeSystemPlatform(c.codepage);
    ASSERT_TRUE(platform != nullptr) << c.codepage;
    EXPECT_EQ(platform->FromAnsi(c.bytes), c.text) << c.codepage;
    EXPECT_EQ(platform->ToAnsi(c.text), c.bytes) << c.codepage;
  }
  for (const RoundTripCase& c : kDecodeCases) {
    EXPECT_EQ(MakeSystemPlatform(c.codepage)->FromAnsi(c.bytes), c.text)
        << c.codepage;
  }
  for (const RoundTripCase& c : kEncodeCases) {
    EXPECT_EQ(MakeSystemPlatform(c.codepage)->ToAnsi(c.text), c.bytes)
        << c.codepage;
  }
}

TEST(CodePageTest, WidthsAreTheBytesOfTheCodePage) {
  const struct {
    int codepage;
    char16_t c;
    int width;
  } cases[] = {{1252, u'ñ', 1}, {1252, u'漢', 1}, {1251, u'Ж', 1},
               {936, u'汉', 2}, {936, u'ก', 1},   {949, u'한', 2},
               {950, u'體', 2}, {950, 0xE000, 2}, {874, u'ก', 1},
               {932, u'漢', 2}, {932, u'ｱ', 1},   {1256, u'ا', 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(MakeSystemPlatform(c.codepage)->AnsiWidth(c.c), c.width)
        << c.codepage << " U+" << std::hex << int{c.c};
  }
}

TEST(CodePageTest, TheSystemCodePageOfTheTestsIs932) {
  std::unique_ptr<Platform> system = MakeSystemPlatform();
  std::unique_ptr<Platform> cp932 = MakeSystemPlatform(932);
  EXPECT_EQ(Fingerprint(DescribeCodePage(*system)),
            Fingerprint(DescribeCodePage(*cp932)));
}

TEST(CodePageTest, EveryCodePageConvertsAsWindowsDoes) {
  ASSERT_EQ(std::size(kWindowsFingerprints), std::size(kSourceCodePages));
  for (const auto& expected : kWindowsFingerprints) {
    std::unique_ptr<Platform> platform = MakeSystemPlatform(expected.codepage);
    ASSERT_TRUE(platform != nullptr) << expected.codepage;
    const std::string description = DescribeCodePage(*platform);
    MaybeWriteDescription(expected.codepage, description);
    EXPECT_EQ(Fingerprint(description), expected.fingerprint)
        << "code page " << expected.codepage << std::hex << ": fingerprint 0x"
        << Fingerprint(description);
  }
}

}  // namespace
}  // namespace zk
