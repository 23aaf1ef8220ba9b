// The one door to the operating system. The core (text/, run/, analysis/,
// settings/, ui/ plain logic) reaches files, folders, the environment and the
// ANSI code page only through this interface. One implementation per OS:
// platform_posix.cc and platform_win32.cc; tests may add their own.
//
// Paths given to the platform are Windows-style texts ("\" separators, drive
// letters or relative to the current folder). The POSIX implementation maps
// them at the door ("\" -> "/", case-insensitive lookup of components that do
// not exist as written).
#ifndef ZENKARO_PLATFORM_PLATFORM_H_
#define ZENKARO_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <memory>
#include <string>

#include "text/text.h"

namespace zk {

class AnsiCodec;

// Reads a text file in the ANSI code page line by line. A line ends at CR LF,
// LF or CR; a last line without a terminator still counts; an empty file has
// no line. Bytes that are not valid in the code page become U+FFFD and never
// stop a line or the file.
class TextReader {
 public:
  virtual ~TextReader() = default;
  // Reads the next line into *text (without its terminator). When raw is not
  // null it receives the line's bytes as stored (without the terminator).
  // Returns false at the end of the file or when reading fails; failed()
  // tells the two apart. A false return leaves *text as it was: the
  // scanner reports a failed read with the line it read last.
  virtual bool ReadLine(Str* text, std::string* raw = nullptr) = 0;
  // Reads the next line as ReadLine does, without the spaces (U+0020) at
  // its start and end; tabs stay. This one trims what ReadLine gives; a
  // reader may leave the spaces out before it decodes the line. A false
  // return leaves *text as it was, as with ReadLine.
  virtual bool ReadTrimmedLine(Str* text);
  // False when the last line read is known to hold neither a quote (U+0022)
  // nor an apostrophe (U+0027); true when it may hold one (always, for a
  // reader that does not look).
  bool LastLineMayHoldQuote() const { return last_line_may_hold_quote_; }
  virtual bool failed() const = 0;
  // The file's size in bytes when it was opened (-1 when not known).
  virtual long long size() const = 0;

 protected:
  // What LastLineMayHoldQuote() answers; a reader that looks sets it.
  bool last_line_may_hold_quote_ = true;
};

// Writes a text file in the ANSI code page; every line ends in CR LF.
// Characters the code page cannot hold become "?".
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  // Each returns false when the bytes could not be written (disk full, ...).
  virtual bool WriteLine(StrView text) = 0;
  // Writes bytes as they are, followed by CR LF.
  virtual bool WriteRawLine(const std::string& bytes) = 0;
  // The same for the n bytes at `bytes` (that need no string of their own).
  virtual bool WriteRawBytesLine(const char* bytes, size_t n) {
    return WriteRawLine(std::string(bytes, n));
  }
  // Lines put together in place, for a writer that collects lines in a
  // buffer: a line's bytes are appended to the buffer returned, after the
  // lines it may hold already, and EndBufferedLine() ends the line as
  // WriteRawLine would (and may take the lines out of the buffer). Nothing
  // else may be written in between. Null when the writer has no such
  // buffer, or is closed; else the same string every time until Close().
  virtual std::string* LineBuffer() { return nullptr; }
  virtual bool EndBufferedLine() { return false; }
  // The same for lines that bring their own line ends: after one or more
  // whole lines, each followed by CR LF, were appended to the buffer (and
  // nothing else), tells the writer so (it may write them out). A writer
  // with a LineBuffer implements both.
  virtual bool EndBufferedLines() { return false; }
  // For a writer with a LineBuffer that writes its lines out only once its
  // buffer holds a block: the size (kept up to date by the writer) below
  // which EndBufferedLines() would do nothing but return true, so that it
  // need not be told then. It is 0 once a write failed or the writer was
  // closed (every call tells it then). Null: EndBufferedLines() is to be
  // told every time.
  virtual const size_t* QuietLinesBelow() { return nullptr; }
  // Flushes and closes; returns false if anything written was lost.
  virtual bool Close() = 0;
};

enum class WriteMode { kReplace, kAppend };

// How an update of a file in place could start (Platform::OpenTextUpdate).
enum class UpdateStatus { kOpened, kMissing, kNotWritable, kFailed };

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens a regular file (also through a link) for reading. Returns null
  // when the file cannot be opened or is anything else (a folder, a device,
  // a pipe), at once and without waiting for a writer.
  virtual std::unique_ptr<TextReader> OpenTextRead(const Str& path) = 0;
  // kReplace creates or empties the file; kAppend creates it when missing.
  // Returns null when it cannot be opened.
  virtual std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                                    WriteMode mode) = 0;
  // A new version of the file at path, which takes the old one's place only
  // when it was written whole. The lines go to a new file in the same
  // folder, created exclusively under a name nobody can guess; kAppend
  // starts it with the bytes of the regular file at path, if there is one.
  // Close() renames it over path in one step (a link or anything else at
  // path is itself replaced, never followed or written through) and returns
  // false, leaving path as it was and removing the new file, when a write,
  // the close or the rename failed. A writer destroyed without Close()
  // removes its file. Returns null when the new file cannot be made.
  virtual std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                                      WriteMode mode) = 0;
  // An update of the existing file at path (the settings file): *old reads
  // its present text and *out writes the new one, which Close() puts in its
  // place in one step. A link at path is followed: its target is updated.
  // The new text is written to a file created exclusively beside the
  // target, gets the old file's permissions (and owner where allowed), and
  // is removed on every failure. Concurrent updates of one file are
  // serialised: the file is locked from here until *out is closed or
  // destroyed, so each update reads the previous one's whole output.
  // kMissing: no regular file at path; kNotWritable: the file may not be
  // written (read-only); nothing was changed then.
  virtual UpdateStatus OpenTextUpdate(const Str& path,
                                      std::unique_ptr<TextReader>* old,
                                      std::unique_ptr<TextWriter>* out) = 0;
  // Starts a run's view of the folders: names looked up without regard to
  // letter case are found in a fresh listing of their folder (one listing
  // per folder until the next call, or until the program changes that
  // folder).
  virtual void ForgetFolderListings() = 0;

  virtual bool FileExists(const Str& path) = 0;
  virtual bool FolderExists(const Str& path) = 0;
  virtual bool RemoveFile(const Str& path) = 0;
  // Renames from over to in one step; an existing `to` is replaced
  // atomically (never deleted first).
  virtual bool ReplaceFile(const Str& from, const Str& to) = 0;

  // The fixed log folder probe: lists the entries matching `folder` + "*"
  // (directories included) and tells whether one of them is named ".". So an
  // existing folder given with its trailing "\" answers true, while a missing
  // folder, a drive's root and a folder given without "\" answer false.
  virtual bool FolderListsDotEntry(const Str& folder) = 0;

  // The process's current folder, without a trailing "\" except for a root.
  virtual Str CurrentFolder() = 0;
  virtual bool SetCurrentFolder(const Str& path) = 0;

  // Empty when the variable is not set.
  virtual Str GetEnv(const Str& name) = 0;
  // Full path of the running program's file.
  virtual Str ProgramPath() = 0;

  // Conversions between Unicode and the ANSI code page (932 on the target
  // systems).
  virtual std::string ToAnsi(StrView text) = 0;
  virtual Str FromAnsi(const std::string& bytes) = 0;
  // Appends the bytes of text in the ANSI code page to *out: ToAnsi without
  // a string of its own. Each character gives AnsiWidth(c) bytes.
  virtual void AppendAnsi(StrView text, std::string* out) {
    *out += ToAnsi(text);
  }
  // Bytes that c takes in the ANSI code page (1 or 2; "?" for characters it
  // cannot hold counts 1).
  virtual int AnsiWidth(char16_t c) = 0;
  // The conversions above as a key: platforms that give the same non-null
  // key convert alike, and a key stays so for the rest of the process, so
  // that texts encoded once may be kept under it. Null: no such key.
  virtual const void* AnsiConversionKey() { return nullptr; }
  // The codec behind AppendAnsi and AnsiWidth, for a caller that encodes
  // many short texts into a buffer of its own (the lines of findings): its
  // EncodeTo gives the bytes AppendAnsi appends. Null when the platform
  // converts otherwise; AppendAnsi is the way then. Lives as long as the
  // platform's AnsiConversionKey.
  virtual const AnsiCodec* Codec() { return nullptr; }
};

// The platform of the build: PosixPlatform or Win32Platform. Its ANSI code
// page is the system's: always 932 on Linux, CP_ACP on Windows.
std::unique_ptr<Platform> MakeSystemPlatform();

// The code pages that sources may be written in on every system: the Linux
// program reads them (--codepage), and the tests compare both systems'
// conversions of each.
inline constexpr int kSourceCodePages[] = {932,  874,  936,  949,  950,  1250,
                                           1251, 1252, 1253, 1254, 1256, 1257};

// The platform of the build with code page `codepage` in place of the
// system's ANSI code page, converting exactly as Windows converts with that
// system code page. Null when the code page is not one this system can
// convert (on Linux: not in kSourceCodePages). The Windows program itself
// keeps the system's code page.
std::unique_ptr<Platform> MakeSystemPlatform(int codepage);

}  // namespace zk

#endif  // ZENKARO_PLATFORM_PLATFORM_H_
