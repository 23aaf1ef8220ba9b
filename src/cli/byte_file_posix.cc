/*
 * Reads whole files, replaces them in one step and works out relative paths, on POSIX calls. A
 * replacement is written to a temporary file beside the target and renamed over it, so a failure
 * before the rename leaves the old content in place. Failures are reported as the system's text
 * for errno.
 */
#include "cli/byte_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zk {

namespace {

// Must be called right after the failed call, before another one can overwrite errno.
std::string Reason() { return std::strerror(errno); }

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now; returns false when the close reports a lost write.
  bool Close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor does not close the same number a second time.
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// write may take only part of the bytes, so the loop goes on from done; an interrupted call is
// tried again.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Splits a path and resolves "." and ".." by text alone, without following links: "/a/./b/../c"
// gives a, c. Leading ".." parts of a relative path are kept.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (path.empty() || path[0] != '/') {
        parts.push_back(part);  // above the root stays the root
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  return parts;
}

}  // namespace

// When a read fails midway, *bytes keeps what had been read so far.
bool ReadByteFile(const std::string& path, std::string* bytes,
                  std::string* error) {
  bytes->clear();
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    *error = Reason();
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Reason();
      return false;
    }
    if (n == 0) return true;
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

bool ReplaceByteFile(const std::string& path, const std::string& bytes,
                     std::string* error) {
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  // The same folder means the same file system, which rename needs.
  std::string temp = folder + "." + name + ".XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    *error = Reason();
    return false;
  }
  // mkostemp creates the file for its owner only, so the old file's mode, or the usual one for a
  // new file, is set explicitly.
  struct stat old;
  const mode_t mode =
      stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  // The data is flushed to disk before the rename makes it visible under the real name.
  const bool written = fchmod(fd.get(), mode) == 0 &&
                       WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0;
  if (!written || !fd.Close() || rename(temp.c_str(), path.c_str()) != 0) {
    *error = Reason();
    // The reason is taken first, since unlink may change errno.
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// From "/w/ci" to "/w/app/A.vbp" one part is shared, so one "../" is followed by "app/A.vbp".
std::string RelativePosixPath(const std::string& base,
                              const std::string& path) {
  const std::vector<std::string> from = Components(base);
  const std::vector<std::string> to = Components(path);
  size_t same = 0;
  while (same < from.size() && same < to.size() && from[same] == to[same]) {
    ++same;
  }
  std::string out;
  for (size_t i = same; i < from.size(); ++i) out += "../";
  for (size_t i = same; i < to.size(); ++i) {
    out += to[i];
    if (i + 1 < to.size()) out += '/';
  }
  if (out.empty()) return ".";
  // Only "../" steps were added, as from "/a/b" to "/a", which gives "..".
  if (out.back() == '/') out.pop_back();
  return out;
}

}  // namespace zk
