// What only the POSIX platform does: mapping the program's Windows-style
// paths onto a case-sensitive file system, reading sources in a code page
// chosen by the program; files under faults and in hostile trees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage_posix.h"
#include "platform/platform.h"
#include "platform/posix_paths.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

class PosixPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = MakeSystemPlatform();
    saved_folder_ = fs::current_path();
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("zenkaro_posix_" + std::to_string(random()));
    fs::create_directories(dir_ / "bas");
    Write("bas/x.bas", "Attribute VB_Name = \"x\"\r\n");
  }

  void TearDown() override {
    fs::current_path(saved_folder_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Str Dir() const { return PosixToInternalPath(dir_.string()); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<Platform> platform_;
  fs::path saved_folder_;
  fs::path dir_;
};

// The pairs of every lead byte of every code page, converted all at once,
// are what asking about each pair alone gives.
TEST(IconvCodePageTest, PairsOfALeadByteAsEachPairAlone) {
  for (int codepage : kSourceCodePages) {
    std::unique_ptr<AnsiCodecSource> source = MakeIconvCodePageSource(codepage);
    ASSERT_TRUE(source != nullptr) << codepage;
    for (int lead = 0; lead < 256; ++lead) {
      const unsigned char b = static_cast<unsigned char>(lead);
      char16_t chars[256];
      bool defined[256];
      source->DecodePairs(b, chars, defined);
      char16_t alone_chars[256];
      bool alone_defined[256];
      source->AnsiCodecSource::DecodePairs(b, alone_chars, alone_defined);
      for (int t = 0; t < 256; ++t) {
        ASSERT_EQ(defined[t], alone_defined[t])
            << codepage << " " << lead << " " << t;
        if (defined[t]) {
          ASSERT_EQ(chars[t], alone_chars[t])
              << codepage << " " << lead << " " << t;
        }
      }
    }
  }
}

TEST_F(PosixPlatformTest, ConvertsBetweenInternalAndPosixPaths) {
  EXPECT_EQ(PosixToInternalPath("/home/u/資料/a.vbp"),
            u"\\home\\u\\資料\\a.vbp");
  EXPECT_EQ(InternalToPosixPath(u"..\\lib\\表.bas"), "../lib/表.bas");
  EXPECT_EQ(PosixToInternalPath("/"), u"\\");
}

TEST_F(PosixPlatformTest, ResolvesPathsIgnoringLetterCase) {
  const Str cases[] = {
      Dir() + u"\\bas\\x.bas", Dir() + u"\\BAS\\x.bas",
      Dir() + u"\\Bas\\X.BAS", Dir() + u"\\BAS\\..\\bas\\.\\X.Bas",
      Dir() + u"/BAS/x.bas",
  };
  for (const Str& path : cases) {
    EXPECT_TRUE(platform_->FileExists(path)) << ToUtf8(path);
    auto reader = platform_->OpenTextRead(path);
    ASSERT_TRUE(reader != nullptr) << ToUtf8(path);
    Str text;
    EXPECT_TRUE(reader->ReadLine(&text));
    EXPECT_EQ(text, u"Attribute VB_Name = \"x\"");
  }
  EXPECT_TRUE(platform_->FolderExists(Dir() + u"\\BAS\\"));
  EXPECT_TRUE(platform_->FolderListsDotEntry(Dir() + u"\\BAS\\"));
  EXPECT_FALSE(platform_->FileExists(Dir() + u"\\BAS\\y.bas"));

  ASSERT_TRUE(platform_->SetCurrentFolder(Dir() + u"\\"));
  EXPECT_TRUE(platform_->FileExists(u"BAS\\X.bas"));
  ASSERT_TRUE(platform_->SetCurrentFolder(u"BAS"));
  EXPECT_EQ(platform_->CurrentFolder(),
            PosixToInternalPath(fs::canonical(dir_ / "bas").string()));
}

TEST_F(PosixPlatformTest, ExactNameWinsOverOtherCase) {
  fs::create_directory(dir_ / "BAS");
  Write("BAS/x.bas", "upper\r\n");
  auto reader = platform_->OpenTextRead(Dir() + u"\\BAS\\X.BAS");
  ASSERT_TRUE(reader != nullptr);
  Str text;
  EXPECT_TRUE(reader->ReadLine(&text));
  EXPECT_EQ(text, u"upper");
}

TEST_F(PosixPlatformTest, WritesIntoTheFolderFoundIgnoringCase) {
  auto writer =
      platform_->OpenTextWrite(Dir() + u"\\BAS\\App.ERR", WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"ZENKARO Output List"));
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(Read("bas/App.ERR"), "ZENKARO Output List\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "BAS"));

  // An existing file of another case is the one replaced, as on Windows.
  writer =
      platform_->OpenTextWrite(Dir() + u"\\bas\\APP.err", WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"again"));
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(Read("bas/App.ERR"), "again\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "bas" / "APP.err"));

  EXPECT_TRUE(platform_->ReplaceFile(Dir() + u"\\BAS\\app.err",
                                     Dir() + u"\\BAS\\X.BAS"));
  EXPECT_EQ(Read("bas/x.bas"), "again\r\n");
  EXPECT_TRUE(platform_->RemoveFile(Dir() + u"\\Bas\\X.Bas"));
  EXPECT_FALSE(fs::exists(dir_ / "bas" / "x.bas"));
}

TEST_F(PosixPlatformTest, PathsWithADriveLetterNameNothing) {
  fs::current_path(dir_);
  fs::create_directory(dir_ / "C:");
  Write("C:/x.bas", "x\r\n");
  EXPECT_FALSE(platform_->FileExists(u"C:\\x.bas"));
  EXPECT_FALSE(platform_->FolderExists(u"c:"));
  EXPECT_EQ(platform_->OpenTextRead(u"C:\\x.bas"), nullptr);
  EXPECT_EQ(platform_->OpenTextWrite(u"D:\\p\\App.ERR", WriteMode::kReplace),
            nullptr);
  EXPECT_FALSE(platform_->SetCurrentFolder(u"C:\\"));
  EXPECT_FALSE(platform_->FolderListsDotEntry(u"C:\\"));
  EXPECT_FALSE(platform_->FileExists(Str(u"bas\\x.bas\0.txt", 14)));
}

TEST_F(PosixPlatformTest, FolderListsDotEntryMirrorsAFileSearch) {
  fs::current_path(dir_);
  EXPECT_FALSE(platform_->FolderListsDotEntry(u"\\"));
  EXPECT_TRUE(platform_->FolderListsDotEntry(u"bas\\"));
  EXPECT_FALSE(platform_->FolderListsDotEntry(u"bas"));
  // "bas\.*" and "*" find the "." entry of their folder, as on Windows.
  EXPECT_TRUE(platform_->FolderListsDotEntry(u"bas\\."));
  EXPECT_TRUE(platform_->FolderListsDotEntry(u""));
  EXPECT_FALSE(platform_->FolderListsDotEntry(u"bas\\.."));
}

TEST_F(PosixPlatformTest, ReportsFailedWritesAndReads) {
  // /dev/full refuses every write with ENOSPC, as a full disk does.
  auto writer = platform_->OpenTextWrite(u"\\dev\\full", WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  bool all_written = true;
  for (int i = 0; i < 100000 && all_written; ++i) {
    all_written = writer->WriteLine(u"ZENKARO Output List");
  }
  EXPECT_FALSE(all_written);
  EXPECT_FALSE(writer->WriteLine(u"x"));
  EXPECT_FALSE(writer->Close());

  writer = platform_->OpenTextWrite(u"\\dev\\full", WriteMode::kAppend);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"buffered"));
  EXPECT_FALSE(writer->Close()) << "data lost at the end is reported";

  // Reading the first page of the process's own memory fails with EIO.
  auto reader = platform_->OpenTextRead(u"\\proc\\self\\mem");
  ASSERT_TRUE(reader != nullptr);
  Str text;
  EXPECT_FALSE(reader->ReadLine(&text));
  EXPECT_TRUE(reader->failed());
}

// Only regular files are read: a FIFO, a device or a folder is not found,
// at once (a FIFO without a writer would block an ordinary open for ever).
TEST_F(PosixPlatformTest, ReadsOnlyRegularFiles) {
  ASSERT_EQ(mkfifo((dir_ / "pipe.bas").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero.vbp");
  fs::create_symlink("bas/x.bas", dir_ / "link.bas");
  for (const char16_t* name :
       {u"\\pipe.bas", u"\\zero.vbp", u"\\bas", u"\\PIPE.BAS"}) {
    EXPECT_EQ(platform_->OpenTextRead(Dir() + name), nullptr) << ToUtf8(name);
  }
  auto reader = platform_->OpenTextRead(Dir() + u"\\link.bas");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->size(), 25);
  Str text;
  EXPECT_TRUE(reader->ReadLine(&text));
  EXPECT_EQ(text, u"Attribute VB_Name = \"x\"");
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A new version of a file: the old one stays until the new one is whole
// and closed; a link in its place is replaced, never followed.
TEST_F(PosixPlatformTest, ReplacesAFileOnlyWhenTheNewOneIsWhole) {
  Write("App.ERR", "old\r\n");
  auto writer =
      platform_->OpenTextReplace(Dir() + u"\\app.err", WriteMode::kAppend);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->WriteLine(u"new"));
  EXPECT_EQ(Read("App.ERR"), "old\r\n");
  EXPECT_EQ(Entries(dir_).size(), 3u);  // bas, App.ERR, the new file
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(Read("App.ERR"), "old\r\nnew\r\n");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"App.ERR", "bas"}));

  // Given up (destroyed without Close): the old file stays, nothing left.
  writer =
      platform_->OpenTextReplace(Dir() + u"\\App.ERR", WriteMode::kReplace);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->WriteLine(u"lost"));
  writer.reset();
  EXPECT_EQ(Read("App.ERR"), "old\r\nnew\r\n");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"App.ERR", "bas"}));

  // A link, dangling or not, is replaced; its target is neither read nor
  // written nor created.
  fs::create_directories(dir_ / "outside");
  Write("outside/victim", "keep\n");
  for (const char* target : {"outside/victim", "outside/new"}) {
    fs::remove(dir_ / "App.ERR");
    fs::create_symlink(fs::path("..") / dir_.filename() / target,
                       dir_ / "App.ERR");
    writer =
        platform_->OpenTextReplace(Dir() + u"\\App.ERR", WriteMode::kAppend);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->WriteLine(u"mine"));
    EXPECT_TRUE(writer->Close());
    EXPECT_FALSE(fs::is_symlink(dir_ / "App.ERR")) << target;
    EXPECT_EQ(Read("App.ERR"), "mine\r\n") << target;
  }
  EXPECT_EQ(Read("outside/victim"), "keep\n");
  EXPECT_FALSE(fs::exists(dir_ / "outside/new"));
}

// Whatever else is at the file's place: a pipe is replaced (never opened),
// a folder is not (the close fails, the folder and what it holds stay), an
// old file linked elsewhere too keeps its bytes there; no new file is left
// beside it either way.
TEST_F(PosixPlatformTest, ReplacesOnlyTheEntryAtTheFilesPlace) {
  const auto replace = [&](const char* text) {
    auto writer =
        platform_->OpenTextReplace(Dir() + u"\\App.ERR", WriteMode::kReplace);
    EXPECT_NE(writer, nullptr);
    if (writer == nullptr) return false;
    EXPECT_TRUE(writer->WriteLine(FromUtf8(text)));
    return writer->Close();
  };
  ASSERT_EQ(mkfifo((dir_ / "App.ERR").c_str(), 0600), 0);
  EXPECT_TRUE(replace("after the pipe"));
  ASSERT_TRUE(fs::is_regular_file(dir_ / "App.ERR"));  // reading a pipe waits
  EXPECT_EQ(Read("App.ERR"), "after the pipe\r\n");

  fs::create_hard_link(dir_ / "App.ERR", dir_ / "bas/kept.err");
  EXPECT_TRUE(replace("second"));
  EXPECT_EQ(Read("App.ERR"), "second\r\n");
  EXPECT_EQ(Read("bas/kept.err"), "after the pipe\r\n");
  fs::remove(dir_ / "bas/kept.err");

  fs::remove(dir_ / "App.ERR");
  fs::create_directories(dir_ / "App.ERR");
  Write("App.ERR/inside", "kept\n");
  EXPECT_FALSE(replace("not over a folder"));
  EXPECT_TRUE(fs::is_directory(dir_ / "App.ERR"));
  EXPECT_EQ(Read("App.ERR/inside"), "kept\n");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"App.ERR", "bas"}));
  EXPECT_EQ(Entries(dir_ / "bas"), (std::vector<std::string>{"x.bas"}));
}

// A write that fails (here at a file size limit, as on a full disk) keeps
// the old file and leaves no new one.
TEST_F(PosixPlatformTest, AFailedWriteKeepsTheOldFile) {
  Write("App.ERR", "old\r\n");
  auto writer =
      platform_->OpenTextReplace(Dir() + u"\\App.ERR", WriteMode::kReplace);
  ASSERT_NE(writer, nullptr);
  for (int i = 0; i < 1000; ++i) writer->WriteLine(std::u16string(80, u'x'));
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool closed = writer->Close();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(closed);
  EXPECT_EQ(Read("App.ERR"), "old\r\n");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"App.ERR", "bas"}));
}

// The settings file's update: through a link to its target, with the
// target's permissions, locked until the new text is in place, refused
// for a read-only file.
TEST_F(PosixPlatformTest, UpdatesAFileThroughALinkUnderALock) {
  fs::create_directories(dir_ / "shared");
  Write("shared/ZENKARO.INI", "old\r\n");
  ASSERT_EQ(chmod((dir_ / "shared/ZENKARO.INI").c_str(), 0640), 0);
  fs::create_symlink("shared/ZENKARO.INI", dir_ / "ZENKARO.INI");
  std::unique_ptr<TextReader> old;
  std::unique_ptr<TextWriter> out;
  ASSERT_EQ(platform_->OpenTextUpdate(Dir() + u"\\ZENKARO.INI", &old, &out),
            UpdateStatus::kOpened);
  Str text;
  EXPECT_TRUE(old->ReadLine(&text));
  EXPECT_EQ(text, u"old");
  // Another save would wait now.
  const int other = open((dir_ / "shared/ZENKARO.INI").c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(out->WriteLine(u"new"));
  old.reset();
  EXPECT_TRUE(out->Close());
  out.reset();
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  EXPECT_TRUE(fs::is_symlink(dir_ / "ZENKARO.INI"));
  EXPECT_EQ(Read("shared/ZENKARO.INI"), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat((dir_ / "shared/ZENKARO.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir_ / "shared"),
            (std::vector<std::string>{"ZENKARO.INI"}));

  ASSERT_EQ(chmod((dir_ / "shared/ZENKARO.INI").c_str(), 0444), 0);
  EXPECT_EQ(platform_->OpenTextUpdate(Dir() + u"\\ZENKARO.INI", &old, &out),
            UpdateStatus::kNotWritable);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(Read("shared/ZENKARO.INI"), "new\r\n");
  ASSERT_EQ(mkfifo((dir_ / "FIFO.INI").c_str(), 0600), 0);
  EXPECT_EQ(platform_->OpenTextUpdate(Dir() + u"\\FIFO.INI", &old, &out),
            UpdateStatus::kMissing);
  EXPECT_EQ(platform_->OpenTextUpdate(Dir() + u"\\NONE.INI", &old, &out),
            UpdateStatus::kMissing);
  EXPECT_EQ(Entries(dir_ / "shared"),
            (std::vector<std::string>{"ZENKARO.INI"}));
}

// A name in another letter case is looked up in one listing of its folder
// per run: a file that appears later is found after the next run starts,
// or at once when the program itself wrote into that folder.
TEST_F(PosixPlatformTest, ListsAFolderOncePerRun) {
  platform_->ForgetFolderListings();
  EXPECT_NE(platform_->OpenTextRead(Dir() + u"\\bas\\X.BAS"), nullptr);
  Write("bas/later.bas", "x\r\n");
  EXPECT_EQ(platform_->OpenTextRead(Dir() + u"\\bas\\LATER.BAS"), nullptr);
  platform_->ForgetFolderListings();
  EXPECT_NE(platform_->OpenTextRead(Dir() + u"\\bas\\LATER.BAS"), nullptr);

  Write("bas/third.bas", "x\r\n");
  EXPECT_EQ(platform_->OpenTextRead(Dir() + u"\\bas\\THIRD.BAS"), nullptr);
  auto writer = platform_->OpenTextReplace(Dir() + u"\\bas\\App.ERR",
                                           WriteMode::kReplace);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->Close());
  EXPECT_NE(platform_->OpenTextRead(Dir() + u"\\bas\\THIRD.BAS"), nullptr);
}

TEST_F(PosixPlatformTest, ReadsTheEnvironmentAsUtf8) {
  setenv("ZENKARO_TEST_VALUE", "/tmp/資料", 1);
  EXPECT_EQ(platform_->GetEnv(u"ZENKARO_TEST_VALUE"), u"/tmp/資料");
  unsetenv("ZENKARO_TEST_VALUE");
  EXPECT_EQ(platform_->GetEnv(u"ZENKARO_TEST_VALUE"), u"");
}

TEST(PosixCodePageTest, OffersExactlyTheSourceCodePages) {
  for (int codepage : kSourceCodePages) {
    EXPECT_TRUE(MakeSystemPlatform(codepage) != nullptr) << codepage;
  }
  // Known to glibc but not offered: 1255 and 1258 compose characters there,
  // unlike Windows; 65001 is no ANSI code page of a VB6 system.
  for (int codepage : {0, -1, 437, 1255, 1258, 20127, 65001}) {
    EXPECT_TRUE(MakeSystemPlatform(codepage) == nullptr) << codepage;
  }
}

TEST_F(PosixPlatformTest, ReadsAndWritesFilesInTheChosenCodePage) {
  std::unique_ptr<Platform> cp1252 = MakeSystemPlatform(1252);
  ASSERT_TRUE(cp1252 != nullptr);
  Write("m.bas",
        "Dim a\xF1o\r\n' M\xF3"
        "dulo\r\n");
  auto reader = cp1252->OpenTextRead(Dir() + u"\\m.bas");
  ASSERT_TRUE(reader != nullptr);
  Str text;
  ASSERT_TRUE(reader->ReadLine(&text));
  EXPECT_EQ(text, u"Dim año");
  ASSERT_TRUE(reader->ReadLine(&text));
  EXPECT_EQ(text, u"' Módulo");
  auto writer =
      cp1252->OpenTextWrite(Dir() + u"\\out.txt", WriteMode::kReplace);
  ASSERT_TRUE(writer != nullptr);
  EXPECT_TRUE(writer->WriteLine(u"Año 漢"));
  EXPECT_TRUE(writer->Close());
  EXPECT_EQ(Read("out.txt"), "A\xF1o ?\r\n");
}

}  // namespace
}  // namespace zk
