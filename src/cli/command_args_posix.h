// The Linux program's arguments as the command line the start-up parses.
// The option words split at "/", so POSIX paths are turned into the
// program's internal form ("\" separators) first.
#ifndef ZENKARO_CLI_COMMAND_ARGS_POSIX_H_
#define ZENKARO_CLI_COMMAND_ARGS_POSIX_H_

#include <functional>
#include <string>
#include <vector>

#include "text/text.h"

namespace zk {

enum class PathKind { kNone, kFile, kFolder };

// Tells what a POSIX path (as given, relative to the current folder) names.
using PathProbe = std::function<PathKind(const std::string&)>;

// Joins args with spaces. An argument that names an existing file or
// folder, or ends in ".vbp" / ".vbg" in any letter case, is a path: it is
// made absolute against current_folder (a POSIX path), its "." components
// and doubled "/" are dropped, and it is turned into the internal form;
// a path that is not a folder names the project and is put in double
// quotes. Every other argument (the option words) is passed as it is.
Str BuildCommandLine(const std::vector<std::string>& args,
                     const std::string& current_folder, const PathProbe& probe);

// The absolute form of a POSIX path against current_folder, its "."
// components and doubled "/" dropped (".." kept).
std::string AbsolutePosixPath(const std::string& path,
                              const std::string& current_folder);

// The probe of the real file system (stat).
PathKind ProbePath(const std::string& path);

}  // namespace zk

#endif  // ZENKARO_CLI_COMMAND_ARGS_POSIX_H_
