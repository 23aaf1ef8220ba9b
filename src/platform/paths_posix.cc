#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/posix_paths.h"

namespace zk {

namespace {

bool HasDriveLetter(const Str& path) {
  if (path.size() < 2 || path[1] != u':') return false;
  const char16_t c = path[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool Exists(const std::string& posix_path) {
  struct stat st;
  return lstat(posix_path.c_str(), &st) == 0;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool EqualIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return b[i] == '\0';
}

// Looks in folder for an entry whose name equals name ignoring ASCII case.
// Of several, takes the smallest name so the answer does not depend on the
// order of the directory.
bool FindEntryIgnoringCase(const std::string& folder, const std::string& name,
                           std::string* found) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    if (EqualIgnoringAsciiCase(name, entry->d_name) &&
        (!any || *found > entry->d_name)) {
      *found = entry->d_name;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

// Resolves p component by component; see ResolvePosixPath.
std::string ResolveComponents(const std::string& p) {
  std::string done;  // resolved part, empty or ending in "/"
  size_t pos = 0;
  if (p[0] == '/') {
    done = "/";
    pos = 1;
  }
  for (;;) {
    size_t slash = p.find('/', pos);
    if (slash == std::string::npos) slash = p.size();
    const std::string name = p.substr(pos, slash - pos);
    std::string next = done + name;
    if (!name.empty() && name != "." && name != ".." && !Exists(next)) {
      std::string found;
      if (!FindEntryIgnoringCase(done.empty() ? "." : done, name, &found)) {
        return done + p.substr(pos);
      }
      next = done + found;
    }
    if (slash == p.size()) return next;
    done = next + "/";
    pos = slash + 1;
  }
}

}  // namespace

Str PosixToInternalPath(const std::string& posix_path) {
  Str path = FromUtf8(posix_path);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

std::string InternalToPosixPath(const Str& path) {
  std::string posix_path = ToUtf8(path);
  std::replace(posix_path.begin(), posix_path.end(), '\\', '/');
  return posix_path;
}

bool ResolvePosixPath(const Str& path, std::string* posix_path) {
  if (path.empty() || HasDriveLetter(path) || path.find(u'\0') != Str::npos) {
    return false;
  }
  *posix_path = InternalToPosixPath(path);
  if (!Exists(*posix_path)) *posix_path = ResolveComponents(*posix_path);
  return true;
}

}  // namespace zk
