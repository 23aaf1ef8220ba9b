// The platform on Linux and other POSIX systems. Text files are read and
// written in a code page of Windows whatever the locale, 932 unless the
// program is told another (codepage_posix.h): the projects come from Windows
// systems. Paths are mapped by posix_paths.h.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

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

// Opens a regular file for reading without ever waiting: a FIFO opened the
// ordinary way blocks until a writer comes, a device may never end. Returns
// -1 (and opens nothing) for anything but a regular file; extra_flags may
// add O_NOFOLLOW.
int OpenRegularFile(const std::string& posix_path, struct stat* st,
                    int extra_flags = 0) {
  const int fd = open(posix_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK |
                                              O_NOCTTY | extra_flags);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// 24 hexadecimal digits from the kernel's random source.
std::string RandomName() {
  unsigned char bytes[12];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t r = getrandom(bytes + got, sizeof bytes - got, 0);
    if (r > 0) {
      got += static_cast<size_t>(r);
    } else if (r < 0 && errno != EINTR) {
      // No random source: still a name that is new each time (the file is
      // created exclusively all the same).
      struct timespec now;
      clock_gettime(CLOCK_REALTIME, &now);
      unsigned long long mix =
          static_cast<unsigned long long>(now.tv_nsec) ^
          (static_cast<unsigned long long>(getpid()) << 32) ^
          static_cast<unsigned long long>(now.tv_sec);
      for (size_t i = got; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<unsigned char>(mix >> (8 * (i % 8)));
      }
      got = sizeof bytes;
    }
  }
  static const char kHex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name;
}

// Creates a new file in the folder of posix_path, exclusively (never an
// existing name, never through a link), under a random name. Returns its
// descriptor and sets *temp, or -1.
int CreateFileBeside(const std::string& posix_path, mode_t mode,
                     std::string* temp) {
  const size_t slash = posix_path.rfind('/');
  const std::string folder = slash == std::string::npos
                                 ? std::string()
                                 : posix_path.substr(0, slash + 1);
  for (int attempt = 0; attempt < 16; ++attempt) {
    *temp = folder + ".zk" + RandomName() + ".tmp";
    const int fd =
        open(temp->c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      ForgetPosixFolderListing(*temp);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Copies the rest of file `from` to `to`; false when a read or write failed.
bool CopyBytes(int from, PosixFile& to) {
  std::unique_ptr<char[]> buf(new char[size_t{64} * 1024]);
  for (;;) {
    const ssize_t n = read(from, buf.get(), size_t{64} * 1024);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!to.Write(buf.get(), static_cast<size_t>(n))) return false;
  }
}

// Closes `fd` in a thread of its own, or here when none can be started.
// For the last hold on a deleted file: the system frees the file's pages
// at that close (some 15 ms for a result file of 186 MB), which so keeps
// the run's thread waiting no longer.
void CloseInBackground(int fd) {
  try {
    std::thread([fd] { close(fd); }).detach();
  } catch (...) {
    close(fd);
  }
}

// Puts the file `from` in the place of an existing `to` by exchanging the
// two names in one step, then removes `from`, which names the old entry
// then (a link or a pipe there is itself exchanged and removed, never
// followed). True when the new file is in place. False, with both names as
// they were, when the system cannot exchange them (an older kernel, a file
// system without it, no `to`): the caller renames then. Renaming over an
// existing file makes ext4 start writing the new file's data out inside the
// rename (tens of milliseconds for a large result file, on the run's
// thread); an exchange leaves that to the usual writeback. The old entry
// is held (O_PATH: nothing of it is opened) while its name is removed, and
// let go by CloseInBackground.
bool ExchangeOver(const std::string& from, const std::string& to) {
#if defined(RENAME_EXCHANGE)
  struct stat st;
  // A folder there is not replaced (rename fails on it, as it should).
  if (lstat(to.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                RENAME_EXCHANGE) != 0) {
    return false;
  }
  const int old = open(from.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const bool removed = unlink(from.c_str()) == 0;
  if (old >= 0) {
    if (removed) {
      CloseInBackground(old);
    } else {
      close(old);
    }
  }
  if (removed) return true;
  // What took the old file's place since (a folder): the exchange is
  // undone, so that the rename that follows fails as it would have.
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                   RENAME_EXCHANGE) != 0;
#else
  (void)from;
  (void)to;
  return false;
#endif
}

// The new file of OpenTextReplace / OpenTextUpdate; lock_fd, when not -1,
// holds the old file's lock until the version ends. With `exchange`, an
// existing file at target is replaced by ExchangeOver.
class PosixVersion : public FileVersion {
 public:
  PosixVersion(std::string temp, std::string target, int lock_fd = -1,
               bool exchange = false)
      : temp_(std::move(temp)),
        target_(std::move(target)),
        lock_fd_(lock_fd),
        exchange_(exchange) {}
  ~PosixVersion() override {
    Discard();
    if (lock_fd_ >= 0) close(lock_fd_);
  }

  bool Commit() override {
    if (done_) return false;
    done_ = (exchange_ && ExchangeOver(temp_, target_)) ||
            rename(temp_.c_str(), target_.c_str()) == 0;
    ForgetPosixFolderListing(target_);
    return done_;
  }
  void Discard() override {
    if (done_) return;
    done_ = true;
    unlink(temp_.c_str());
    ForgetPosixFolderListing(temp_);
  }

 private:
  std::string temp_;
  std::string target_;
  int lock_fd_;
  bool exchange_;
  bool done_ = false;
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
    struct stat st;
    const int fd = OpenRegularFile(posix_path, &st);
    if (fd < 0) return nullptr;
    return std::make_unique<LineReader>(std::make_unique<PosixFile>(fd),
                                        codec(), st.st_size);
  }

  std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                            WriteMode mode) override {
    std::string posix_path;
    if (!ResolvePosixPath(path, &posix_path)) return nullptr;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                      (mode == WriteMode::kAppend ? O_APPEND : O_TRUNC);
    const int fd = open(posix_path.c_str(), flags, 0666);
    ForgetPosixFolderListing(posix_path);
    if (fd < 0) return nullptr;
    return std::make_unique<LineWriter>(std::make_unique<PosixFile>(fd),
                                        codec());
  }

  std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                              WriteMode mode) override {
    std::string posix_path, temp;
    if (!ResolvePosixPath(path, &posix_path)) return nullptr;
    const int fd = CreateFileBeside(posix_path, 0666, &temp);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<PosixFile>(fd);
    auto version = std::make_unique<PosixVersion>(temp, posix_path, -1,
                                                  /*exchange=*/true);
    if (mode == WriteMode::kAppend) {
      // Only a regular file's bytes are taken over; a link there is
      // replaced like anything else, its target never read.
      struct stat st;
      const int old = OpenRegularFile(posix_path, &st, O_NOFOLLOW);
      if (old >= 0) {
        const bool copied = CopyBytes(old, *file);
        close(old);
        if (!copied) return nullptr;  // the version removes the new file
      }
    }
    return std::make_unique<VersionWriter>(
        std::make_unique<LineWriter>(std::move(file), codec()),
        std::move(version));
  }

  UpdateStatus OpenTextUpdate(const Str& path, std::unique_ptr<TextReader>* old,
                              std::unique_ptr<TextWriter>* out) override {
    std::string posix_path;
    if (!ResolvePosixPath(path, &posix_path)) return UpdateStatus::kMissing;
    // Another program's save may replace the file while this one waits for
    // the lock: then the new file is locked instead.
    for (int attempt = 0; attempt < 100; ++attempt) {
      char* real = realpath(posix_path.c_str(), nullptr);
      if (real == nullptr) return UpdateStatus::kMissing;
      const std::string target = real;
      std::free(real);
      struct stat st, now;
      const int fd = OpenRegularFile(target, &st);
      if (fd < 0) return UpdateStatus::kMissing;
      int locked;
      while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
      }
      if (locked != 0 || fstat(fd, &st) != 0) {
        close(fd);
        return UpdateStatus::kFailed;
      }
      if (stat(target.c_str(), &now) != 0 || now.st_dev != st.st_dev ||
          now.st_ino != st.st_ino) {
        close(fd);
        continue;
      }
      // Root may write anything: a file without any write permission is
      // taken as read-only for everybody.
      if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) {
        close(fd);
        return UpdateStatus::kNotWritable;
      }
      std::string temp;
      const int tfd = CreateFileBeside(target, 0600, &temp);
      const int rfd = tfd < 0 ? -1 : dup(fd);
      if (rfd < 0) {
        if (tfd >= 0) {
          close(tfd);
          unlink(temp.c_str());
        }
        close(fd);
        return UpdateStatus::kFailed;
      }
      // The owner first: a change of owner clears the set-id bits.
      if (fchown(tfd, st.st_uid, st.st_gid) != 0) {
        (void)!fchown(tfd, static_cast<uid_t>(-1), st.st_gid);
      }
      (void)!fchmod(tfd, st.st_mode & 07777);
      *old = std::make_unique<LineReader>(std::make_unique<PosixFile>(rfd),
                                          codec(), st.st_size);
      *out = std::make_unique<VersionWriter>(
          std::make_unique<LineWriter>(std::make_unique<PosixFile>(tfd),
                                       codec()),
          std::make_unique<PosixVersion>(temp, target, fd));
      return UpdateStatus::kOpened;
    }
    return UpdateStatus::kFailed;
  }

  void ForgetFolderListings() override { ForgetPosixFolderListings(); }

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
    if (!ResolvePosixPath(path, &posix_path)) return false;
    const bool removed = unlink(posix_path.c_str()) == 0;
    ForgetPosixFolderListing(posix_path);
    return removed;
  }

  bool ReplaceFile(const Str& from, const Str& to) override {
    std::string posix_from, posix_to;
    if (!ResolvePosixPath(from, &posix_from) ||
        !ResolvePosixPath(to, &posix_to)) {
      return false;
    }
    const bool renamed = rename(posix_from.c_str(), posix_to.c_str()) == 0;
    ForgetPosixFolderListing(posix_from);
    ForgetPosixFolderListing(posix_to);
    return renamed;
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
    if (!ResolvePosixPath(path, &posix_path) ||
        chdir(posix_path.c_str()) != 0) {
      return false;
    }
    ForgetRelativeFolderListings();
    return true;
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
