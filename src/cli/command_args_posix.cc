/*
 * Turns arguments into one command line in the internal path form, and tells files from folders.
 * BuildCommandLine asks the probe about each argument, makes paths absolute as text and converts
 * their separators, while option words pass through. ProbePath is the probe that looks at the
 * disk.
 */
#include "cli/command_args_posix.h"

#include <sys/stat.h>

#include "platform/posix_paths.h"

namespace zk {

namespace {

bool EndsWithProjectExtension(const std::string& arg) {
  if (arg.size() < 4) return false;
  std::string ext = arg.substr(arg.size() - 4);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == ".vbp" || ext == ".vbg";
}

// The absolute form of path with "." components and empty ones dropped;
// ".." is kept (a symbolic link makes it more than text).
std::string AbsolutePath(const std::string& path,
                         const std::string& current_folder) {
  // "./a//b" against "/home/u" is joined as "/home/u/./a//b"; the empty and "." parts are skipped
  // below, which leaves "/home/u/a/b".
  const std::string joined =
      !path.empty() && path[0] == '/' ? path : current_folder + "/" + path;
  std::string result;
  size_t pos = 0;
  while (pos <= joined.size()) {
    size_t slash = joined.find('/', pos);
    if (slash == std::string::npos) slash = joined.size();
    const std::string part = joined.substr(pos, slash - pos);
    if (!part.empty() && part != ".") result += "/" + part;
    pos = slash + 1;
  }
  if (result.empty()) result = "/";
  // A folder given with its trailing "/" keeps it.
  if (joined.size() > 1 && joined.back() == '/' && result != "/") result += "/";
  return result;
}

}  // namespace

Str BuildCommandLine(const std::vector<std::string>& args,
                     const std::string& current_folder,
                     const PathProbe& probe) {
  Str line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += u' ';
    const PathKind kind = probe(arg);
    // A project name counts as a path even when no such file exists.
    if (kind == PathKind::kNone && !EndsWithProjectExtension(arg)) {
      line += FromUtf8(arg);
      continue;
    }
    const Str path = PosixToInternalPath(AbsolutePath(arg, current_folder));
    if (kind == PathKind::kFolder) {
      line += path;
    } else {
      line += u"\"" + path + u"\"";
    }
  }
  return line;
}

std::string AbsolutePosixPath(const std::string& path,
                              const std::string& current_folder) {
  return AbsolutePath(path, current_folder);
}

PathKind ProbePath(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder is a folder and a dangling link is kNone.
  // Anything else that exists, a device or a pipe too, is kFile.
  if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::kNone;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

}  // namespace zk
