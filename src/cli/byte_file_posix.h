// Whole files as bytes, for the Linux program's own files (the baseline):
// read at once, and replaced in one step so that a reader never sees half a
// file and a failed write leaves the old file as it was.
#ifndef ZENKARO_CLI_BYTE_FILE_POSIX_H_
#define ZENKARO_CLI_BYTE_FILE_POSIX_H_

#include <string>

namespace zk {

// Reads the file at `path` into *bytes. Returns false with *error set to the
// system's reason (strerror) when it cannot be opened or read.
bool ReadByteFile(const std::string& path, std::string* bytes,
                  std::string* error);

// Writes `bytes` to a new file in the folder of `path` and renames it over
// `path`. The file gets the mode of the file it replaces, or 0666 less the
// umask when it is new. Returns false with *error set when any step fails;
// then `path` is unchanged and the temporary file is gone.
bool ReplaceByteFile(const std::string& path, const std::string& bytes,
                     std::string* error);

// `path` relative to the folder `base`, both absolute: "." and ".." taken
// out by their text, "/" separators, a ".." for each level of `base` that
// `path` is not below; "." for the folder itself. No look-up on disk.
std::string RelativePosixPath(const std::string& base, const std::string& path);

}  // namespace zk

#endif  // ZENKARO_CLI_BYTE_FILE_POSIX_H_
