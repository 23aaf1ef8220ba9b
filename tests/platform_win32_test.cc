// What only the Windows platform does: it takes the ANSI code page from the
// system, so its tables must agree with the system's own conversions.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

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
  // Values in this range that are single bytes in code page 932, such as the half-width katakana
  // from 0xA1 to 0xDF, are no lead bytes; the later loop adds them.
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t c;
      // The output has room for one character and invalid input is an error, so the call returns 1
      // only for a pair that is exactly one character.
      if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, &c, 1) ==
          1) {
        bytes.append(pair, 2);
      }
    }
  }
  for (int b = 0x20; b < 0x100; ++b) {
    // A lead byte here would take the byte after it as its trail and shift the rest of the text,
    // so only bytes that stand alone are added.
    if (!IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(b))) {
      bytes.push_back(static_cast<char>(b));
    }
  }
  // The byte count is an upper bound, since a pair and a single byte each give one character; the
  // call's result then cuts the string to its true length.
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
    // A surrogate by itself is no character, so there is no conversion to compare.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const wchar_t w = static_cast<wchar_t>(c);
    char bytes[8];
    BOOL used_default = FALSE;
    // Without the flag the system would replace a missing character by a similar one and leave
    // used_default unset; with it, such a character sets used_default and is expected as "?".
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &w, 1, bytes,
                            sizeof bytes, nullptr, &used_default);
    const std::string expected =
        used_default ? std::string("?") : std::string(bytes, n);
    const std::string got = platform->ToAnsi(Str(1, static_cast<char16_t>(c)));
    // The count goes up only on a mismatch, because && stops first when the strings agree. Ten
    // mismatches are shown by code point, and the check after the loop covers the rest.
    if (got != expected && ++differences <= 10) {
      ADD_FAILURE() << "U+" << std::hex << c;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(Win32PlatformTest, ReadsTheEnvironment) {
  auto platform = MakeSystemPlatform();
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZENKARO_TEST_VALUE", L"C:\\資料"));
  // Windows ignores case in variable names, so the lower-case name must find the value set under
  // the upper-case one.
  EXPECT_EQ(platform->GetEnv(u"zenkaro_test_value"), u"C:\\資料");
  // A null value deletes the variable, and a variable that does not exist must read as an empty
  // string.
  SetEnvironmentVariableW(L"ZENKARO_TEST_VALUE", nullptr);
  EXPECT_EQ(platform->GetEnv(u"ZENKARO_TEST_VALUE"), u"");
}

// A fresh folder under the temporary folder, removed with its files.
class TempDir {
 public:
  // GetTempPathW ends its result with a backslash, so the name is joined without one. The process
  // ID keeps test processes that run at the same time apart.
  TempDir() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"zk_files_" +
            std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(GetTickCount());
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempDir() {
    for (const std::wstring& name : Names()) {
      const std::wstring full = path_ + L"\\" + name;
      // DeleteFileW refuses a read-only file, which the update test leaves behind, so the
      // attribute is cleared first. It also fails on a folder, which RemoveDirectoryW then removes
      // if it is empty.
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(full.c_str())) RemoveDirectoryW(full.c_str());
    }
    RemoveDirectoryW(path_.c_str());
  }
  Str Path(const wchar_t* name) const {
    const std::wstring full = path_ + L"\\" + name;
    return Str(full.begin(), full.end());
  }
  std::wstring Wide(const wchar_t* name) const { return path_ + L"\\" + name; }
  void Write(const wchar_t* name, const std::string& bytes) const {
    const HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
    CloseHandle(h);
  }
  // A file that cannot be opened gives "(none)", which differs from the "" of an empty file. Only
  // read sharing is granted, so a file that someone holds open for writing also gives "(none)". At
  // most 4096 bytes are returned.
  std::string Read(const wchar_t* name) const {
    const HANDLE h =
        CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(none)";
    std::string bytes(4096, '\0');
    DWORD got = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(h);
    bytes.resize(got);
    return bytes;
  }
  // The names come in the file system's order, so the tests compare either a list of one name or
  // just the count.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
  }

 private:
  std::wstring path_;
};

// Only files on disk are read: a folder, a device or a pipe is not found,
// at once.
TEST(Win32PlatformTest, ReadsOnlyDiskFiles) {
  auto platform = MakeSystemPlatform();
  TempDir dir;
  CreateDirectoryW(dir.Wide(L"App.vbp").c_str(), nullptr);
  EXPECT_EQ(platform->OpenTextRead(dir.Path(L"App.vbp")), nullptr);
  EXPECT_EQ(platform->OpenTextRead(u"\\\\.\\NUL"), nullptr);
  const wchar_t kPipe[] = L"\\\\.\\pipe\\zenkaro_files_test";
  // The pipe exists while it is tried, so a null reader cannot be put down to a missing name.
  const HANDLE server =
      CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                       512, 512, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::wstring pipe = kPipe;
  EXPECT_EQ(platform->OpenTextRead(Str(pipe.begin(), pipe.end())), nullptr);
  CloseHandle(server);
  dir.Write(L"M.bas", "Sub A()\r\n");
  auto reader = platform->OpenTextRead(dir.Path(L"M.bas"));
  ASSERT_NE(reader, nullptr);
  // Seven characters of "Sub A()" and the two of the line end make 9 bytes.
  EXPECT_EQ(reader->size(), 9);
}

// A new version replaces the old file only when it was written whole; a
// folder in the file's place stays, and no new file is left behind.
TEST(Win32PlatformTest, ReplacesAFileOnlyWhenTheNewOneIsWhole) {
  auto platform = MakeSystemPlatform();
  TempDir dir;
  dir.Write(L"App.ERR", "old\r\n");
  auto writer =
      platform->OpenTextReplace(dir.Path(L"App.ERR"), WriteMode::kAppend);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->WriteLine(u"new"));
  // The line is not in the file before Close. Read would also give "(none)" if the writer held
  // this very file open for writing.
  EXPECT_EQ(dir.Read(L"App.ERR"), "old\r\n");
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(dir.Read(L"App.ERR"), "old\r\nnew\r\n");
  EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"App.ERR"});

  writer = platform->OpenTextReplace(dir.Path(L"App.ERR"), WriteMode::kReplace);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->WriteLine(u"lost"));
  // Destroying the writer without Close must drop the new text and leave no extra file in the
  // folder.
  writer.reset();  // given up
  EXPECT_EQ(dir.Read(L"App.ERR"), "old\r\nnew\r\n");
  EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"App.ERR"});

  CreateDirectoryW(dir.Wide(L"Dir.ERR").c_str(), nullptr);
  writer = platform->OpenTextReplace(dir.Path(L"Dir.ERR"), WriteMode::kReplace);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->WriteLine(u"x"));
  // The folder in the way shows only here: opening and writing both succeed. The writer still
  // exists at the count below, so Close itself must have left no new file.
  EXPECT_FALSE(writer->Close());
  EXPECT_NE(GetFileAttributesW(dir.Wide(L"Dir.ERR").c_str()) &
                FILE_ATTRIBUTE_DIRECTORY,
            0u);
  EXPECT_EQ(dir.Names().size(), 2u);  // App.ERR and the folder
}

// The settings file's update: a read-only file is refused and untouched;
// while an update is open no other program may write the file.
TEST(Win32PlatformTest, UpdatesAFileThatMayBeWritten) {
  auto platform = MakeSystemPlatform();
  TempDir dir;
  dir.Write(L"ZENKARO.INI", "old\r\n");
  std::unique_ptr<TextReader> old;
  std::unique_ptr<TextWriter> out;
  ASSERT_EQ(platform->OpenTextUpdate(dir.Path(L"ZENKARO.INI"), &old, &out),
            UpdateStatus::kOpened);
  Str text;
  EXPECT_TRUE(old->ReadLine(&text));
  EXPECT_EQ(text, u"old");
  // This open shares everything, so it can be refused only because of the handles that the update
  // holds.
  const HANDLE other = CreateFileW(
      dir.Wide(L"ZENKARO.INI").c_str(), GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  EXPECT_TRUE(out->WriteLine(u"new"));
  old.reset();
  EXPECT_TRUE(out->Close());
  out.reset();
  EXPECT_EQ(dir.Read(L"ZENKARO.INI"), "new\r\n");
  EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"ZENKARO.INI"});

  SetFileAttributesW(dir.Wide(L"ZENKARO.INI").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(platform->OpenTextUpdate(dir.Path(L"ZENKARO.INI"), &old, &out),
            UpdateStatus::kNotWritable);
  EXPECT_EQ(dir.Read(L"ZENKARO.INI"), "new\r\n");
  CreateDirectoryW(dir.Wide(L"DIR.INI").c_str(), nullptr);
  // A folder under the file's name is reported like a name that does not exist, not as a file that
  // may not be written.
  EXPECT_EQ(platform->OpenTextUpdate(dir.Path(L"DIR.INI"), &old, &out),
            UpdateStatus::kMissing);
  EXPECT_EQ(platform->OpenTextUpdate(dir.Path(L"NONE.INI"), &old, &out),
            UpdateStatus::kMissing);
  // The two entries are ZENKARO.INI and DIR.INI; the failed update of NONE.INI must not create it.
  EXPECT_EQ(dir.Names().size(), 2u);
}

}  // namespace
}  // namespace zk
