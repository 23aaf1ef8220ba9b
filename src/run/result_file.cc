#include "run/result_file.h"

namespace zk {

void ResultFile::WriteLine(StrView text) {
  if (!writer_ || !writer_->WriteLine(text)) throw WriteError();
}

void ResultFile::WriteRawLine(const std::string& bytes) {
  if (!writer_ || !writer_->WriteRawLine(bytes)) throw WriteError();
}

void ResultFile::WriteRawLine(const char* bytes, size_t n) {
  if (!writer_ || !writer_->WriteRawBytesLine(bytes, n)) throw WriteError();
}

std::string& ResultFile::LineBufferSlowly() {
  line_buffer_ = writer_ ? writer_->LineBuffer() : nullptr;
  writer_buffer_ = line_buffer_;
  quiet_below_ = line_buffer_ != nullptr ? writer_->QuietLinesBelow() : nullptr;
  if (line_buffer_ == nullptr) {
    // A very long line (a CSV row of a long source line) is not kept.
    constexpr size_t kKeptBuffer = size_t{64} * 1024;
    if (own_buffer_.capacity() > kKeptBuffer) std::string().swap(own_buffer_);
    own_buffer_.clear();
    line_buffer_ = &own_buffer_;
  }
  line_start_ = line_buffer_->size();
  return *line_buffer_;
}

void ResultFile::EndLineSlowly() {
  if (line_buffer_ == &own_buffer_) {
    const bool ok = writer_ && writer_->WriteRawBytesLine(own_buffer_.data(),
                                                          own_buffer_.size());
    own_buffer_.clear();
    line_start_ = 0;
    if (!ok) throw WriteError();
    return;
  }
  // The writer's buffer, whose line could not be ended (EndLine tried).
  line_start_ = line_buffer_->size();
  throw WriteError();
}

void ResultFile::AbandonLine() {
  if (line_buffer_ != nullptr && line_buffer_->size() > line_start_) {
    line_buffer_->resize(line_start_);
  }
}

bool ResultFile::Close() {
  line_buffer_ = writer_buffer_ = nullptr;  // the writer's goes with it
  quiet_below_ = nullptr;
  if (!writer_) return true;
  bool ok = writer_->Close();
  writer_.reset();
  return ok;
}

}  // namespace zk
