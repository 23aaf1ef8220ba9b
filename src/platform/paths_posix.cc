#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>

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

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
  return folded;
}

// One listing of a folder: each name folded to lower case (ASCII) -> the
// smallest name on disk that folds to it, so the answer does not depend on
// the order of the directory.
using FolderListing = std::unordered_map<std::string, std::string>;

// The folders listed since the last ForgetPosixFolderListings, by the path
// the lookup used for them. A project with thousands of members written in
// another letter case lists its folder once, not once per member.
struct ListingCache {
  std::mutex mutex;
  std::map<std::string, FolderListing> folders;
};

ListingCache& Listings() {
  static ListingCache cache;
  return cache;
}

bool ListFolder(const std::string& folder, FolderListing* listing) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    auto inserted = listing->emplace(FoldedName(name), name);
    if (!inserted.second && inserted.first->second > name) {
      inserted.first->second = name;
    }
  }
  closedir(dir);
  return true;
}

// Looks in folder for an entry whose name equals name ignoring ASCII case.
bool FindEntryIgnoringCase(const std::string& folder, const std::string& name,
                           std::string* found) {
  ListingCache& cache = Listings();
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.folders.find(folder);
  if (it == cache.folders.end()) {
    FolderListing listing;
    if (!ListFolder(folder, &listing)) return false;
    it = cache.folders.emplace(folder, std::move(listing)).first;
  }
  auto entry = it->second.find(FoldedName(name));
  if (entry == it->second.end()) return false;
  *found = entry->second;
  return true;
}

// The folder part of a POSIX path as FindEntryIgnoringCase was given it.
std::string LookupFolderOf(const std::string& posix_path) {
  const size_t slash = posix_path.rfind('/');
  if (slash == std::string::npos) return ".";
  return posix_path.substr(0, slash + 1);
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

void ForgetPosixFolderListings() {
  ListingCache& cache = Listings();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.folders.clear();
}

void ForgetRelativeFolderListings() {
  ListingCache& cache = Listings();
  std::lock_guard<std::mutex> lock(cache.mutex);
  for (auto it = cache.folders.begin(); it != cache.folders.end();) {
    it = it->first[0] == '/' ? std::next(it) : cache.folders.erase(it);
  }
}

void ForgetPosixFolderListing(const std::string& posix_path) {
  ListingCache& cache = Listings();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.folders.erase(LookupFolderOf(posix_path));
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
