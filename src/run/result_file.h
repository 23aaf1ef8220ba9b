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
  // Lines put together in place (a finding's): their bytes in the ANSI
  // code page are appended to LineBuffer(), and EndLine() ends each one
  // (throws WriteError when it cannot be written). The buffer is the
  // writer's own when it has one (TextWriter::LineBuffer; lines written
  // before may be in it), else one kept here; either way it stays the same
  // string until AbandonLine or another write, and EndLine may empty it.
  // AbandonLine drops the bytes of a line not ended (when putting it
  // together failed). Nothing else may be written while a line is open.
  std::string& LineBuffer() {
    // The writer's buffer is asked for once (it stays the same string until
    // the writer is closed): a finding asks for it every time.
    if (writer_buffer_ == nullptr) return LineBufferSlowly();
    line_buffer_ = writer_buffer_;
    line_start_ = writer_buffer_->size();
    return *writer_buffer_;
  }
  void EndLine() {
    // Inline for the writer's own buffer, the usual case (a few lines per
    // finding); the rest, failures included, out of line.
    if (line_buffer_ != &own_buffer_ && writer_ && writer_->EndBufferedLine()) {
      line_start_ = line_buffer_->size();
      return;
    }
    EndLineSlowly();
  }
  // The same with several lines at once, when the buffer is the writer's
  // own (TakesLineEnds(), asked after LineBuffer()): each line is followed
  // by its CR LF in the buffer, and EndLines() ends the lines appended
  // since LineBuffer() or the last EndLines() (throws WriteError when they
  // cannot be written). AbandonLine drops the bytes appended since then.
  bool TakesLineEnds() const {
    return line_buffer_ != nullptr && line_buffer_ != &own_buffer_;
  }
  void EndLines() {
    // The writer is not told while it would only take the lines in (most
    // findings): see TextWriter::QuietLinesBelow.
    if (QuietLines()) {
      line_start_ = line_buffer_->size();
      return;
    }
    if (writer_ && writer_->EndBufferedLines()) {
      line_start_ = line_buffer_->size();
      return;
    }
    line_start_ = line_buffer_->size();
    throw WriteError();
  }
  void AbandonLine();
  // True when the lines appended since LineBuffer() or EndLines() need not
  // be told to the writer (EndLines would only note where they end).
  bool QuietLines() const {
    return quiet_below_ != nullptr && line_buffer_->size() < *quiet_below_;
  }
  // The size below which QuietLines() holds, after LineBuffer(): null when
  // the writer is told every time. Lines appended below it may as well not
  // be ended at all: the next LineBuffer() starts after them.
  const size_t* QuietLinesBelow() const { return quiet_below_; }

 private:
  std::string& LineBufferSlowly();
  void EndLineSlowly();

  std::unique_ptr<TextWriter> writer_;
  Str path_;
  std::string* line_buffer_ = nullptr;    // LineBuffer's string
  std::string* writer_buffer_ = nullptr;  // the writer's, once it gave one
  // The writer's QuietLinesBelow() with its buffer, else null.
  const size_t* quiet_below_ = nullptr;
  size_t line_start_ = 0;   // where the open line starts in it
  std::string own_buffer_;  // the buffer for a writer without one
};

}  // namespace zk

#endif  // ZENKARO_RUN_RESULT_FILE_H_
