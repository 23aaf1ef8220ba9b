// An in-memory Platform for tests: files and folders live in a map, paths are
// Windows-style and compared without regard to ASCII case, and failures can
// be injected (a file that cannot be opened, a disk that fills up, a file
// that vanishes, a folder that cannot be made current). Text goes through
// the ANSI code page of the build's own platform, so widths and bytes are
// the real ones.
#ifndef ZENKARO_TESTS_SUPPORT_MEMORY_PLATFORM_H_
#define ZENKARO_TESTS_SUPPORT_MEMORY_PLATFORM_H_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zk {

class MemoryPlatform : public Platform {
 public:
  // The current folder starts as C:\; the code page is the system one.
  MemoryPlatform();

  // --- setting up -----------------------------------------------------
  // Creates a folder and its parents.
  void AddFolder(const Str& path);
  // Stores the file as the code page's bytes, each line ending in CR LF
  // (lines given as UTF-8, the folders created as needed).
  void AddFile(const Str& path, const std::vector<std::string>& utf8_lines);
  // Stores the bytes exactly as given.
  void AddRawFile(const Str& path, const std::string& bytes);

  // --- looking at the result ----------------------------------------------
  bool HasFile(const Str& path) const;
  std::string Bytes(const Str& path) const;
  // The file's lines decoded (CR LF, LF or CR ends a line).
  std::vector<Str> Lines(const Str& path);
  // The lines as UTF-8, handy for comparisons with literals.
  std::vector<std::string> Utf8Lines(const Str& path);

  // --- injected failures --------------------------------------------------
  // Opening this file for reading / writing fails.
  std::set<Str> fail_open_read;
  std::set<Str> fail_open_write;
  // Reading this file fails after the given number of lines.
  std::map<Str, int> fail_read_after_lines;
  // Disk full: once this many lines (or bytes, line ends included) have been
  // written in total, every further write fails. -1: no limit.
  int write_line_limit = -1;
  long long write_byte_limit = -1;
  // SetCurrentFolder fails for every folder, or for these folders.
  bool fail_set_current_folder = false;
  std::set<Str> fail_set_current_folder_for;
  // Closing a new version of this file (OpenTextReplace / OpenTextUpdate)
  // reports lost data; putting it in place fails.
  std::set<Str> fail_close;
  std::set<Str> fail_replace;
  // OpenTextUpdate finds these files read-only.
  std::set<Str> read_only;
  // The size a reader of this file reports (a huge member without its
  // bytes).
  std::map<Str, long long> reported_size;
  // Called with the path before every OpenTextRead (may remove the file to
  // make it vanish between a test for it and its opening).
  std::function<void(const Str&)> before_open_read;

  // --- recorded calls -----------------------------------------------------
  // Paths as given, in call order. Several jobs open members at once: the
  // record is kept under a lock (the files themselves are only read then).
  std::vector<Str> opened_for_read;
  std::vector<Str> removed;      // paths as given
  std::vector<Str> folders_set;  // successful SetCurrentFolder calls
  int listings_forgotten = 0;    // ForgetFolderListings calls
  // Every file that was a new version while not yet in place (keys).
  std::vector<Str> version_files;
  // Whether one of them is still there (given up but not removed).
  bool VersionLeft() const {
    for (const Str& key : version_files) {
      if (files_.count(key)) return true;
    }
    return false;
  }

  std::map<Str, Str> env;
  Str program_path = u"C:\\prog\\zenkaro.exe";

  // --- Platform -----------------------------------------------------------
  std::unique_ptr<TextReader> OpenTextRead(const Str& path) override;
  std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                            WriteMode mode) override;
  std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                              WriteMode mode) override;
  UpdateStatus OpenTextUpdate(const Str& path, std::unique_ptr<TextReader>* old,
                              std::unique_ptr<TextWriter>* out) override;
  void ForgetFolderListings() override { ++listings_forgotten; }
  bool FileExists(const Str& path) override;
  bool FolderExists(const Str& path) override;
  bool RemoveFile(const Str& path) override;
  bool ReplaceFile(const Str& from, const Str& to) override;
  bool FolderListsDotEntry(const Str& folder) override;
  Str CurrentFolder() override;
  bool SetCurrentFolder(const Str& path) override;
  Str GetEnv(const Str& name) override;
  Str ProgramPath() override;
  std::string ToAnsi(StrView text) override;
  Str FromAnsi(const std::string& bytes) override;
  int AnsiWidth(char16_t c) override;

  // Absolute, normalised ("." and ".." resolved), without a trailing "\"
  // except for a drive's root, in the case given.
  Str Absolute(const Str& path) const;

  // Used by the writers: false once the disk is "full".
  bool ConsumeWrite(size_t bytes);
  // Lines written so far, in all files (for limits relative to now).
  int lines_written() const { return lines_written_; }

 private:
  Str Key(const Str& path) const;  // Absolute, upper-cased
  Str ParentKey(const Str& key) const;

  std::unique_ptr<Platform> codec_;
  std::map<Str, std::string> files_;  // key -> bytes
  std::mutex opened_for_read_lock_;
  std::set<Str> folders_;  // keys
  Str current_ = u"C:\\";
  int lines_written_ = 0;
  long long bytes_written_ = 0;

  // A new file in the folder of key for a version of it.
  Str NewVersionKey(const Str& key);
  std::unique_ptr<TextWriter> VersionOf(const Str& path, const Str& key,
                                        const Str& temp);
  int versions_ = 0;

  friend class MemoryWriter;
  friend class MemoryVersion;
};

}  // namespace zk

#endif  // ZENKARO_TESTS_SUPPORT_MEMORY_PLATFORM_H_
