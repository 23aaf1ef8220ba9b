// The system platform of the build, on real files in a folder of the test's
// own. The same cases run in the Linux build and, under Wine, in the Windows
// build, so both decode and encode code page 932 alike.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zk {
namespace {

namespace fs = std::filesystem;

// The root folder of an internal path: "C:\" or "\".
Str RootOf(const Str& path) {
  // The size test keeps path[1] in range for an empty or one-character path. Three units take in
  // the backslash after the drive, so "C:\tmp\a" gives "C:\", while "\tmp\a" gives "\".
  return path.size() >= 2 && path[1] == u':' ? path.substr(0, 3) : u"\\";
}

// Code points of a text, for readable failure messages.
std::vector<int> Units(StrView s) {
  // Makes one number for each UTF-16 unit, so U+1F600 gives two. Private-use characters, NUL and
  // U+FFFD then show up as plain values when a comparison fails.
  return std::vector<int>(s.begin(), s.end());
}

// The bytes are a std::string, not a C string, because a case may hold NUL; such a case must give
// its length explicitly. Two tests share the table, one through FromAnsi and one through ReadLine.
struct DecodeCase {
  const char* name;
  std::string bytes;
  Str text;
};

// A lead byte without a valid trail byte becomes U+FFFD alone, and the byte after it is decoded
// afresh: 85 82 A0 gives U+FFFD, then 82 A0 as one character. In the user-defined area each lead
// byte covers 188 characters, as trail bytes run from 40 to FC without 7F. So F0 FC is U+E0BB, F1
// 40 is U+E0BC, and F1 6F is 188 + 47 = 235 places after U+E000, which is U+E0EB.
const DecodeCase kDecodeCases[] = {
    {"ascii", "Dim a As Long", u"Dim a As Long"},
    {"half-width katakana", "\xB6\xC0\xB6\xC5\xA1\xDF", u"ｶﾀｶﾅ｡ﾟ"},
    {"kanji", "\x8A\xBF\x8E\x9A", u"漢字"},
    {"trail byte 0x5C", "\x83\x5C\x95\x5C\x94\x5C\x97\x5C\x8D\x5C",
     u"ソ表能予構"},
    {"circled digit", "\x87\x40", u"①"},
    {"wave dash", "\x81\x60", u"\uFF5E"},
    {"five single bytes", "\x80\xA0\xFD\xFE\xFF",
     u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
    {"user-defined area",
     std::string("\xF0\x40\xF0\x7E\xF0\x80\xF0\xFC\xF1\x40\xF9\xFC", 12),
     u"\uE000\uE03E\uE03F\uE0BB\uE0BC\uE757"},
    {"NEC and IBM extensions", "\x87\x90\xED\x40\xFA\x5C\xFA\x40", u"≒纊纊ⅰ"},
    // A Latin-1 letter is a lead byte here and takes the next letter.
    {"latin-1 text", "A\xF1o", u"A\uE0EB"},
    {"undefined pair", "\x85\x40x", u"\uFFFD@x"},
    {"lead byte before a space", "\x81 B", u"\uFFFD B"},
    {"lead byte before DEL", "\x81\x7F", u"\uFFFD\x7F"},
    {"undefined pair before katakana", "\x81\xAD", u"\uFFFDｭ"},
    {"lead byte before a lead byte", "\x85\x82\xA0", u"\uFFFDあ"},
    {"lead byte at the end", "A\x81", u"A\uFFFD"},
    {"lead byte before a line feed", "\x82\n", u"\uFFFD\n"},
    {"NUL bytes", std::string("\0A\0", 3), Str(u"\0A\0", 3)},
};

// Encoding has its own table because it is not the reverse of decoding: several byte pairs may
// decode to one character, but only one of them is written.
struct EncodeCase {
  const char* name;
  Str text;
  std::string bytes;
};

// For example, 87 90 decodes to the same character as 81 E0, yet 81 E0 is what gets written. A
// character outside the code page gives one "?" per UTF-16 unit, so a surrogate pair gives two.
const EncodeCase kEncodeCases[] = {
    {"ascii and kanji", u"a=漢字", "a=\x8A\xBF\x8E\x9A"},
    {"half-width katakana", u"ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},
    {"trail byte 0x5C", u"ソ表", "\x83\x5C\x95\x5C"},
    {"fullwidth tilde", u"\uFF5E", "\x81\x60"},
    {"five single bytes", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3",
     "\x80\xA0\xFD\xFE\xFF"},
    {"user-defined area", u"\uE000\uE0BC\uE757", "\xF0\x40\xF1\x40\xF9\xFC"},
    // Characters that two or three sequences decode to.
    {"NEC row 13 before IBM", u"≒∵Ⅰ№", "\x81\xE0\x81\xE6\x87\x54\x87\x82"},
    {"IBM before NEC-selected", u"ⅰ纊￢", "\xFA\x40\xFA\x5C\x81\xCA"},
    // No best fit: what the code page cannot hold becomes "?".
    {"accented letter", u"é", "?"},
    {"yen sign and overline", u"\u00A5\u203E", "??"},
    {"wave dash", u"\u301C", "?"},
    {"minus sign and double bar", u"\u2212\u2016", "??"},
    {"replacement character", u"\uFFFD", "?"},
    {"surrogate pair", u"\U0001F600", "??"},
    {"NUL", Str(u"\0", 1), std::string("\0", 1)},
};

// Test files are prepared and checked with the standard library, not with the platform, so an
// error in the platform's reading cannot hide the same error in its writing.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = MakeSystemPlatform();
    // Taken before a test can change the folder, which belongs to the whole process and would
    // otherwise carry over into later tests.
    saved_folder_ = platform_->CurrentFolder();
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("zenkaro_platform_" + std::to_string(random()));
    fs::create_directories(dir_);
  }

  void TearDown() override {
    // Leave the test folder before deleting it: Windows does not remove a folder that is some
    // process's current one.
    platform_->SetCurrentFolder(saved_folder_);
    // With an error code, remove_all reports a failed cleanup here instead of throwing.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The internal form of the test folder's path, without a trailing "\".
  Str Dir() const { return ToInternal(dir_); }
  Str PathOf(const Str& name) const { return Dir() + u"\\" + name; }

  // Binary mode keeps "\n" from becoming "\r\n" on Windows. The stream closes on return, so the
  // platform can open the file right after. Names with a subfolder use "/", which fs::path splits
  // on both systems.
  void WriteBytes(const Str& name, const std::string& bytes) {
    std::ofstream out(dir_ / fs::path(name), std::ios::binary);
    out << bytes;
  }
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::string ReadBytes(const Str& name) {
    std::ifstream in(dir_ / fs::path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every line of a file with the given bytes, raw.
  std::vector<std::string> RawLines(const std::string& bytes) {
    WriteBytes(u"lines.txt", bytes);
    auto reader = platform_->OpenTextRead(PathOf(u"lines.txt"));
    EXPECT_TRUE(reader != nullptr);
    std::vector<std::string> lines;
    // ASSERT macros need a function returning void, so a failed open is recorded above and the
    // function returns here, before the reader is used.
    if (reader == nullptr) return lines;
    Str text;
    std::string raw;
    while (reader->ReadLine(&text, &raw)) {
      // The decoded text and the raw bytes of a line must agree, which ties ReadLine to FromAnsi
      // for every line split here.
      EXPECT_EQ(Units(text), Units(platform_->FromAnsi(raw)));
      lines.push_back(raw);
    }
    // ReadLine returns false both at the end and on an error; only failed() tells them apart.
    EXPECT_FALSE(reader->failed());
    return lines;
  }

  static Str ToInternal(const fs::path& p) {
    Str s = p.u16string();
    std::replace(s.begin(), s.end(), u'/', u'\\');
    return s;
  }

  std::unique_ptr<Platform> platform_;
  Str saved_folder_;
  fs::path dir_;
};

TEST_F(PlatformTest, DecodesCodePage932) {
  for (const DecodeCase& c : kDecodeCases) {
    EXPECT_EQ(Units(platform_->FromAnsi(c.bytes)), Units(c.text)) << c.name;
  }
}

TEST_F(PlatformTest, ReadLineDecodesLikeFromAnsi) {
  std::string file;
  for (const DecodeCase& c : kDecodeCases) {
    // A case holding a line feed would be split in two, so it is left out here and must be skipped
    // by the same test in the loop below. The case ending in a lone lead byte now has CR after it,
    // which is no trail byte, so its text stays the same.
    if (c.bytes.find('\n') == std::string::npos) file += c.bytes + "\r\n";
  }
  WriteBytes(u"decode.txt", file);
  auto reader = platform_->OpenTextRead(PathOf(u"decode.txt"));
  ASSERT_TRUE(reader != nullptr);
  Str text;
  for (const DecodeCase& c : kDecodeCases) {
    if (c.bytes.find('\n') != std::string::npos) continue;
    ASSERT_TRUE(reader->ReadLine(&text)) << c.name;
    EXPECT_EQ(Units(text), Units(c.text)) << c.name;
  }
  // The CR LF after the last case ends that line and does not start another, empty one.
  EXPECT_FALSE(reader->ReadLine(&text));
  EXPECT_FALSE(reader->failed());
}

TEST_F(PlatformTest, EncodesCodePage932WithoutBestFit) {
  for (const EncodeCase& c : kEncodeCases) {
    EXPECT_EQ(platform_->ToAnsi(c.text), c.bytes) << c.name;
  }
}

TEST_F(PlatformTest, AnsiWidthCountsEncodedBytes) {
  // The width is that of the bytes ToAnsi would write, so a character that becomes "?" counts 1.
  // Each half of a surrogate pair also counts 1.
  const struct {
    char16_t c;
    int width;
  } cases[] = {{u'A', 1},   {u'ｱ', 1},   {u'漢', 2},  {u'ソ', 2},
               {u'é', 1},   {0x00A5, 1}, {0xF8F0, 1}, {0xE000, 2},
               {0xFF5E, 2}, {0x0000, 1}, {0xD83D, 1}, {0xFFFD, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform_->AnsiWidth(c.c), c.width) << int{c.c};
  }
}

TEST_F(PlatformTest, SplitsLinesAtCrLfLfAndCr) {
  using Lines = std::vector<std::string>;
  // CR LF is one terminator but LF CR is two. In the mixed case "c\n\rd" therefore gives "c", an
  // empty line and "d". A lead byte before CR does not swallow it, and NUL is ordinary data.
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\n\nb\r\rc\n\rd", {"a", "", "b", "", "c", "", "d"}},
      {"no final terminator", "a\r\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"only a terminator", "\r\n", {""}},
      {"empty lines", "\n\n", {"", ""}},
      {"lone CR", "\r", {""}},
      {"lead byte before CR LF", "x\x81\r\ny", {"x\x81", "y"}},
      {"NUL bytes",
       std::string("\0\0\n\0", 4),
       {std::string("\0\0", 2), std::string("\0", 1)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RawLines(c.bytes), c.lines) << c.name;
  }
}

TEST_F(PlatformTest, ReadsLinesLongerThanABlock) {
  // The reader takes 256 KiB at a time; lines cross that boundary here, one
  // with its CR as the block's last byte and the LF after it.
  const std::string at_boundary(256 * 1024 - 1, 'x');
  // Longer than two blocks, so the line has to be gathered from at least three reads.
  const std::string long_line(600000, 'y');
  const std::string nul_line(11646, '\0');
  EXPECT_EQ(RawLines(at_boundary + "\r\n" + long_line + "\r\n" + nul_line),
            (std::vector<std::string>{at_boundary, long_line, nul_line}));
}

TEST_F(PlatformTest, WritesCrLfAndReadsBack) {
  const Str path = PathOf(u"out.ERR");
  auto writer = platform_->OpenTextWrite(path, WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"ﾌｧｲﾙ:漢字é"));
  EXPECT_TRUE(writer->WriteLine(u""));
  // A raw line skips encoding but still gets its CR LF; the two bytes read back below as one
  // character.
  EXPECT_TRUE(writer->WriteRawLine("\x82\xA0"));
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(ReadBytes(u"out.ERR"),
            "\xCC\xA7\xB2\xD9:\x8A\xBF\x8E\x9A?\r\n\r\n\x82\xA0\r\n");

  writer = platform_->OpenTextWrite(path, WriteMode::kAppend);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"次"));
  EXPECT_TRUE(writer->Close());
  auto reader = platform_->OpenTextRead(path);
  ASSERT_TRUE(reader != nullptr);
  std::vector<Str> lines;
  Str text;
  while (reader->ReadLine(&text)) lines.push_back(text);
  // The accented letter was written as "?", so it cannot come back. The appended line follows the
  // three earlier ones.
  EXPECT_EQ(lines, (std::vector<Str>{u"ﾌｧｲﾙ:漢字?", u"", u"あ", u"次"}));

  writer = platform_->OpenTextWrite(path, WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"x"));
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(ReadBytes(u"out.ERR"), "x\r\n");
}

TEST_F(PlatformTest, WritesManyBlocksInOrder) {
  const Str path = PathOf(u"many.txt");
  auto writer = platform_->OpenTextWrite(path, WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_TRUE(writer->WriteLine(Str(n.begin(), n.end()) + u" 行"));
    // The two bytes are the code page 932 form of the character written above. With five bytes
    // besides the digits on each line, the file comes to 188,890 bytes, and one lost or swapped
    // block would show.
    expected += n + " \x8D\x73\r\n";
  }
  writer.reset();  // closing by destruction keeps the data
  EXPECT_EQ(ReadBytes(u"many.txt"), expected);
}

TEST_F(PlatformTest, OpenFailsForMissingFilesAndFolders) {
  WriteBytes(u"file.txt", "x");
  EXPECT_EQ(platform_->OpenTextRead(PathOf(u"missing.txt")), nullptr);
  EXPECT_EQ(platform_->OpenTextRead(Dir()), nullptr);
  // Opening for writing creates a file but not the folder it is to lie in.
  EXPECT_EQ(platform_->OpenTextWrite(PathOf(u"no\\x.ERR"), WriteMode::kReplace),
            nullptr);
  EXPECT_EQ(platform_->OpenTextWrite(Dir(), WriteMode::kAppend), nullptr);
  EXPECT_EQ(platform_->OpenTextRead(u""), nullptr);
}

TEST_F(PlatformTest, FileAndFolderProbes) {
  WriteBytes(u"file.txt", "x");
  EXPECT_TRUE(platform_->FileExists(PathOf(u"file.txt")));
  EXPECT_FALSE(platform_->FolderExists(PathOf(u"file.txt")));
  EXPECT_TRUE(platform_->FolderExists(Dir()));
  EXPECT_TRUE(platform_->FolderExists(Dir() + u"\\"));
  EXPECT_FALSE(platform_->FileExists(Dir()));
  EXPECT_FALSE(platform_->FileExists(PathOf(u"missing.txt")));
  EXPECT_FALSE(platform_->FolderExists(PathOf(u"missing")));
}

TEST_F(PlatformTest, RemoveFile) {
  WriteBytes(u"old.ERR", "x");
  EXPECT_TRUE(platform_->RemoveFile(PathOf(u"old.ERR")));
  EXPECT_FALSE(platform_->FileExists(PathOf(u"old.ERR")));
  // Removing a file that is already gone reports failure, not success.
  EXPECT_FALSE(platform_->RemoveFile(PathOf(u"old.ERR")));
}

TEST_F(PlatformTest, ReplaceFileReplacesAnExistingFile) {
  WriteBytes(u"ZENKARO.INI", "old\r\n");
  // The source comes first and the target second in ReplaceFile; afterwards the source name no
  // longer exists.
  WriteBytes(u"ZENKARO.$$$", "new\r\n");
  EXPECT_TRUE(
      platform_->ReplaceFile(PathOf(u"ZENKARO.$$$"), PathOf(u"ZENKARO.INI")));
  EXPECT_EQ(ReadBytes(u"ZENKARO.INI"), "new\r\n");
  EXPECT_FALSE(platform_->FileExists(PathOf(u"ZENKARO.$$$")));

  // A missing source leaves the target alone.
  EXPECT_FALSE(
      platform_->ReplaceFile(PathOf(u"ZENKARO.$$$"), PathOf(u"ZENKARO.INI")));
  EXPECT_EQ(ReadBytes(u"ZENKARO.INI"), "new\r\n");

  // The target need not exist beforehand.
  EXPECT_TRUE(
      platform_->ReplaceFile(PathOf(u"ZENKARO.INI"), PathOf(u"fresh.INI")));
  EXPECT_EQ(ReadBytes(u"fresh.INI"), "new\r\n");
}

TEST_F(PlatformTest, SetCurrentFolderAndRelativePaths) {
  WriteBytes(u"a.vbp", "Type=Exe\r\n");
  ASSERT_TRUE(platform_->SetCurrentFolder(Dir() + u"\\"));
  const Str current = platform_->CurrentFolder();
  EXPECT_FALSE(EndsWith(current, u"\\")) << ToUtf8(current);
  // Only the last part is compared, since the system may return the folder's path in another form,
  // for instance with links resolved.
  EXPECT_TRUE(EndsWith(current, u"\\" + dir_.filename().u16string()))
      << ToUtf8(current);
  EXPECT_TRUE(platform_->FileExists(u"a.vbp"));
  EXPECT_TRUE(platform_->FileExists(current + u"\\a.vbp"));
  EXPECT_TRUE(platform_->OpenTextRead(u"a.vbp") != nullptr);

  // A failed change must leave the current folder as it was.
  EXPECT_FALSE(platform_->SetCurrentFolder(PathOf(u"missing")));
  EXPECT_EQ(platform_->CurrentFolder(), current);

  fs::create_directory(dir_ / "sub");
  ASSERT_TRUE(platform_->SetCurrentFolder(u"sub"));
  EXPECT_TRUE(platform_->FileExists(u"..\\a.vbp"));
  EXPECT_EQ(platform_->CurrentFolder(), current + u"\\sub");
}

TEST_F(PlatformTest, FolderListsDotEntry) {
  WriteBytes(u"file.txt", "x");
  const Str dir = Dir();
  EXPECT_TRUE(platform_->FolderListsDotEntry(dir + u"\\"));
  // Without the final backslash the last part is taken as the start of a name to search for, not
  // as a folder to look into.
  EXPECT_FALSE(platform_->FolderListsDotEntry(dir)) << "a name prefix";
  EXPECT_FALSE(platform_->FolderListsDotEntry(PathOf(u"missing\\")));
  EXPECT_FALSE(platform_->FolderListsDotEntry(PathOf(u"file.txt\\")));
  // A root folder has no "." entry, so the answer is false although the folder exists.
  EXPECT_FALSE(platform_->FolderListsDotEntry(RootOf(dir)));
}

TEST_F(PlatformTest, JapaneseFolderAndFileNames) {
  // The last character before ")" is 95 5C in code page 932, and 5C is also the backslash. Path
  // code working on those bytes would split the name there.
  const Str folder = u"資料 フォルダ(表)";
  fs::create_directory(dir_ / fs::path(folder));
  WriteBytes(folder + u"/ソース.bas", "Option Explicit\r\n\x95\x5C\r\n");
  const Str path = PathOf(folder + u"\\ソース.bas");
  EXPECT_TRUE(platform_->FileExists(path));
  EXPECT_TRUE(platform_->FolderListsDotEntry(PathOf(folder + u"\\")));
  auto reader = platform_->OpenTextRead(path);
  ASSERT_TRUE(reader != nullptr);
  Str text;
  ASSERT_TRUE(reader->ReadLine(&text));
  // The second read overwrites the first line; only the line holding the 5C trail byte is checked.
  ASSERT_TRUE(reader->ReadLine(&text));
  EXPECT_EQ(text, u"表");

  ASSERT_TRUE(platform_->SetCurrentFolder(PathOf(folder)));
  EXPECT_TRUE(EndsWith(platform_->CurrentFolder(), u"\\" + folder));
  // A relative name lands in the folder just made current, which the read through the full path
  // below confirms.
  auto writer = platform_->OpenTextWrite(u"結果.ERR", WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"済"));
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(ReadBytes(folder + u"/結果.ERR"), "\x8D\xCF\r\n");
}

TEST_F(PlatformTest, EnvironmentAndProgramPath) {
  // An unset variable gives an empty text, so callers cannot tell it from one set to nothing.
  EXPECT_EQ(platform_->GetEnv(u"ZENKARO_SURELY_UNSET_VARIABLE"), u"");
  EXPECT_NE(platform_->GetEnv(u"PATH"), u"");
  const Str program = platform_->ProgramPath();
  EXPECT_TRUE(platform_->FileExists(program)) << ToUtf8(program);
  // The path is that of the running test program, so renaming that program means changing this
  // text as well.
  EXPECT_TRUE(Contains(program, u"zenkaro_tests")) << ToUtf8(program);
}

}  // namespace
}  // namespace zk
