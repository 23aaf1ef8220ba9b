// The Linux program's whole-file reads and one-step replacements, on real
// files in a temporary folder.
#include "cli/byte_file_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

namespace zk {
namespace {

namespace fs = std::filesystem;

class ByteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("zenkaro_bytes_" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const {
    return (dir_ / name).string();
  }
  // The names in the folder: a left-over temporary file shows here.
  int Entries() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      (void)entry;
      ++n;
    }
    return n;
  }

  fs::path dir_;
};

TEST_F(ByteFileTest, ReplacesAndReadsBack) {
  std::string error, bytes;
  const std::string path = Path("b.json");
  ASSERT_TRUE(ReplaceByteFile(path, std::string("a\0b\n", 4), &error)) << error;
  ASSERT_TRUE(ReadByteFile(path, &bytes, &error)) << error;
  EXPECT_EQ(bytes, std::string("a\0b\n", 4));
  // Replacing keeps the mode the file had.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceByteFile(path, "second", &error)) << error;
  ASSERT_TRUE(ReadByteFile(path, &bytes, &error)) << error;
  EXPECT_EQ(bytes, "second");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1);
  ASSERT_TRUE(ReplaceByteFile(path, "", &error)) << error;
  ASSERT_TRUE(ReadByteFile(path, &bytes, &error)) << error;
  EXPECT_EQ(bytes, "");
}

TEST_F(ByteFileTest, FailuresLeaveTheFolderAsItWas) {
  std::string error, bytes = "stale";
  EXPECT_FALSE(ReadByteFile(Path("missing"), &bytes, &error));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(ReplaceByteFile(Path("no/such/b.json"), "x", &error));
  EXPECT_FALSE(error.empty());
  // A folder where the file should be: the rename fails, the folder stays,
  // and no temporary file is left beside it.
  fs::create_directories(dir_ / "taken" / "inside");
  error.clear();
  EXPECT_FALSE(ReplaceByteFile(Path("taken"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside"));
  EXPECT_EQ(Entries(), 1);
}

TEST(RelativePosixPathTest, Cases) {
  static const struct {
    const char* base;
    const char* path;
    const char* relative;
  } cases[] = {
      {"/w/repo", "/w/repo/App.vbp", "App.vbp"},
      {"/w/repo/", "/w/repo/src/App.vbp", "src/App.vbp"},
      {"/w/repo", "/w/repo/./src/../lib/App.vbp", "lib/App.vbp"},
      {"/w/repo/ci", "/w/repo/src/App.vbp", "../src/App.vbp"},
      {"/w/repo/ci/x", "/w/other/App.vbp", "../../../other/App.vbp"},
      {"/w/repo", "/w/repo", "."},
      {"/", "/App.vbp", "App.vbp"},
      {"/..", "/a//b", "a/b"},
      {"/w/Repo", "/w/repo/App.vbp", "../repo/App.vbp"},  // case counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativePosixPath(c.base, c.path), c.relative)
        << c.base << " " << c.path;
  }
}

}  // namespace
}  // namespace zk
