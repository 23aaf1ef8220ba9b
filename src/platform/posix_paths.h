// Paths between the program's internal form and the POSIX file system.
// Inside the program a path is a Windows-style text ("\" separators) as VB6
// project files write them; the Linux program turns its arguments into that
// form, and the POSIX platform maps every path back at the door.
#ifndef ZENKARO_PLATFORM_POSIX_PATHS_H_
#define ZENKARO_PLATFORM_POSIX_PATHS_H_

#include <string>

#include "text/text.h"

namespace zk {

// "/" becomes "\"; UTF-8 becomes UTF-16 (invalid sequences U+FFFD).
Str PosixToInternalPath(const std::string& posix_path);

// "\" becomes "/"; UTF-16 becomes UTF-8. Text only: no look-up on disk.
std::string InternalToPosixPath(const Str& path);

// The file-system path that the internal path names. A path that exists as
// written is taken as it is; otherwise each component that does not exist is
// looked up in its folder ignoring ASCII letter case (projects made on
// Windows rarely match the case on disk), and the first component found in
// no way is kept as written together with the rest, so a file to be created
// keeps its given name in the folder that was found. Relative paths are
// relative to the current folder. Returns false for a path that names
// nothing here: empty, with a drive letter ("C:\x") or with a NUL character.
// Folder listings taken for the lookup are kept until they are forgotten:
// all of them at the start of a run, one folder's when the program creates,
// renames or removes a file in it (posix_path names that file), those of
// relative folders when the current folder changes.
bool ResolvePosixPath(const Str& path, std::string* posix_path);
void ForgetPosixFolderListings();
void ForgetPosixFolderListing(const std::string& posix_path);
void ForgetRelativeFolderListings();

}  // namespace zk

#endif  // ZENKARO_PLATFORM_POSIX_PATHS_H_
