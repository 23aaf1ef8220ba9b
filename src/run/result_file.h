// The open result file of a project (.ERR / .CSV beside the project, or the
// fixed log). Lines go out in the ANSI code page with CR LF.
#ifndef ZENKARO_RUN_RESULT_FILE_H_
#define ZENKARO_RUN_RESULT_FILE_H_

#include <memory>

#include "model/finding.h"
#include "platform/platform.h"

namespace zk {

class ResultFile {
 public:
  ResultFile(std::unique_ptr<TextWriter> writer, Str path)
      : writer_(std::move(writer)), path_(std::move(path)) {}
  // A file not closed is given up: a new version never takes the old
  // file's place.
  ~ResultFile() = default;

  // Throws WriteError when the line cannot be written.
  void WriteLine(StrView text);
  // A line already in the ANSI code page (without its CR LF).
  void WriteRawLine(const std::string& bytes);
  void WriteRawLine(const char* bytes, size_t n);
  // Closes the file (a new version takes its place); later writes throw.
  // Returns false if data was lost or the file could not be put in place.
  bool Close();
  const Str& path() const { return path_; }
  // A buffer to put a line's bytes together in before WriteRawLine, kept
  // from line to line so that writing a finding allocates nothing. Its
  // contents are the caller's; nothing else uses it.
  std::string& line_buffer() { return line_buffer_; }

 private:
  std::unique_ptr<TextWriter> writer_;
  Str path_;
  std::string line_buffer_;
};

}  // namespace zk

#endif  // ZENKARO_RUN_RESULT_FILE_H_
