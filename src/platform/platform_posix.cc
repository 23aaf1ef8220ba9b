// The platform on Linux and other POSIX systems. Text files are read and
// written in a code page of Windows whatever the locale, 932 unless the
// program is told another (codepage_posix.h): the projects come from Windows
// systems. Paths are mapped by posix_paths.h.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ansi_codec.h"
#include "platform/codepage_posix.h"
#include "platform/platform.h"
#include "platform/posix_paths.h"
#include "platform/text_stream.h"

namespace zk {

namespace {

class PosixFile : public RawFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { Close(); }

  long long Read(char* buf, size_t n) override {
    for (;;) {
      const ssize_t r = read(fd_, buf, n);
      if (r >= 0 || errno != EINTR) return r;
    }
  }

  bool Write(const char* data, size_t n) override {
    while (n > 0) {
      const ssize_t r = write(fd_, data, n);
      if (r < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }

  bool Close() override {
    if (fd_ < 0) return true;
    const int r = close(fd_);
    fd_ = -1;
    return r == 0 || errno == EINTR;  // Linux closes the file even then
  }

 private:
  int fd_;
};

bool StatPath(const Str& path, struct stat* st) {
  std::string posix_path;
  return ResolvePosixPath(path, &posix_path) &&
         stat(posix_path.c_str(), st) == 0;
}

// The folder part of an internal path and the name pattern after it, as a
// file search of `path*` splits them.
void SplitSearchPattern(const Str& path, Str* folder, Str* prefix) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash == Str::npos) {
    *folder = u".";
    *prefix = path;
  } else {
    *folder = path.substr(0, slash + 1);
    *prefix = path.substr(slash + 1);
  }
}

class PosixPlatform : public CodecPlatform {
 public:
  explicit PosixPlatform(const AnsiCodec& codec) : CodecPlatform(codec) {}

  std::unique_ptr<TextReader> OpenTextRead(const Str& path) override {
    std::string posix_path;
    if (!ResolvePosixPath(path, &posix_path)) return nullptr;
    const int fd = open(posix_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<PosixFile>(fd);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
    return std::make_unique<LineReader>(std::move(file), codec());
  }

  std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                            WriteMode mode) override {
    std::string posix_path;
    if (!ResolvePosixPath(path, &posix_path)) return nullptr;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                      (mode == WriteMode::kAppend ? O_APPEND : O_TRUNC);
    const int fd = open(posix_path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<LineWriter>(std::make_unique<PosixFile>(fd),
                                        codec());
  }

  bool FileExists(const Str& path) override {
    struct stat st;
    return StatPath(path, &st) && !S_ISDIR(st.st_mode);
  }

  bool FolderExists(const Str& path) override {
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
  }

  bool RemoveFile(const Str& path) override {
    std::string posix_path;
    return ResolvePosixPath(path, &posix_path) &&
           unlink(posix_path.c_str()) == 0;
  }

  bool ReplaceFile(const Str& from, const Str& to) override {
    std::string posix_from, posix_to;
    return ResolvePosixPath(from, &posix_from) &&
           ResolvePosixPath(to, &posix_to) &&
           rename(posix_from.c_str(), posix_to.c_str()) == 0;
  }

  // A search for `folder*` finds "." when the pattern's name part is empty
  // or "." and its folder is an existing folder other than the root, which
  // has no "." entry.
  bool FolderListsDotEntry(const Str& folder) override {
    Str dir, prefix;
    SplitSearchPattern(folder, &dir, &prefix);
    if (!prefix.empty() && prefix != u".") return false;
    std::string posix_dir;
    if (!ResolvePosixPath(dir, &posix_dir)) return false;
    struct stat st, root;
    return stat(posix_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           stat("/", &root) == 0 &&
           !(st.st_dev == root.st_dev && st.st_ino == root.st_ino);
  }

  Str CurrentFolder() override {
    std::string buf(256, '\0');
    while (getcwd(buf.data(), buf.size()) == nullptr) {
      if (errno != ERANGE) return Str();
      buf.resize(buf.size() * 2);
    }
    buf.resize(buf.find('\0'));
    return PosixToInternalPath(buf);
  }

  bool SetCurrentFolder(const Str& path) override {
    std::string posix_path;
    return ResolvePosixPath(path, &posix_path) &&
           chdir(posix_path.c_str()) == 0;
  }

  Str GetEnv(const Str& name) override {
    const char* value = std::getenv(ToUtf8(name).c_str());
    return value == nullptr ? Str() : FromUtf8(value);
  }

  Str ProgramPath() override {
    std::string buf(256, '\0');
    for (;;) {
      const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0) return Str();
      if (static_cast<size_t>(n) < buf.size()) {
        buf.resize(static_cast<size_t>(n));
        return PosixToInternalPath(buf);
      }
      buf.resize(buf.size() * 2);
    }
  }
};

}  // namespace

std::unique_ptr<Platform> MakeSystemPlatform() {
  return MakeSystemPlatform(932);
}

std::unique_ptr<Platform> MakeSystemPlatform(int codepage) {
  const AnsiCodec* codec =
      CachedCodePageCodec(codepage, MakeIconvCodePageSource);
  if (codec == nullptr) return nullptr;
  return std::make_unique<PosixPlatform>(*codec);
}

}  // namespace zk
