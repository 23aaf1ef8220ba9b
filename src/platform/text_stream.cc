#include "platform/text_stream.h"

#include <cstring>
#include <utility>

namespace zk {

namespace {

constexpr size_t kReadBlock = 256 * 1024;
constexpr size_t kWriteBlock = 64 * 1024;

}  // namespace

LineReader::LineReader(std::unique_ptr<RawFile> file, const AnsiCodec& codec)
    : file_(std::move(file)), codec_(codec), buf_(kReadBlock) {}

bool LineReader::ReadLine(Str* text, std::string* raw) {
  for (;;) {
    size_t i = scan_;
    while (i < end_ && buf_[i] != '\n' && buf_[i] != '\r') ++i;
    if (i < end_ && buf_[i] == '\n') {
      TakeLine(i, 1, text, raw);
      return true;
    }
    // A CR ends the line; whether a LF follows may be in the next block.
    if (i + 1 < end_ || (i < end_ && at_end_)) {
      TakeLine(i, i + 1 < end_ && buf_[i + 1] == '\n' ? 2 : 1, text, raw);
      return true;
    }
    scan_ = i;
    if (!at_end_) {
      Fill();  // sets at_end_ when no more bytes come
      continue;
    }
    if (failed_ || begin_ == end_) return false;
    TakeLine(end_, 0, text, raw);  // the last line has no terminator
    return true;
  }
}

void LineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    scan_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
  const long long n = file_->Read(buf_.data() + end_, buf_.size() - end_);
  if (n <= 0) {
    at_end_ = true;
    failed_ = n < 0;
    return;
  }
  end_ += static_cast<size_t>(n);
}

void LineReader::TakeLine(size_t line_end, size_t skip, Str* text,
                          std::string* raw) {
  const char* line = buf_.data() + begin_;
  const size_t n = line_end - begin_;
  codec_.Decode(line, n, text);
  if (raw != nullptr) raw->assign(line, n);
  begin_ = line_end + skip;
  scan_ = begin_;
}

LineWriter::LineWriter(std::unique_ptr<RawFile> file, const AnsiCodec& codec)
    : file_(std::move(file)), codec_(codec) {
  buf_.reserve(kWriteBlock + 4096);
}

LineWriter::~LineWriter() { Close(); }

bool LineWriter::WriteLine(StrView text) {
  codec_.EncodeAppend(text, &buf_);
  return EndLine();
}

bool LineWriter::WriteRawLine(const std::string& bytes) {
  buf_ += bytes;
  return EndLine();
}

bool LineWriter::EndLine() {
  buf_ += "\r\n";
  if (buf_.size() >= kWriteBlock) Flush();
  return ok_;
}

bool LineWriter::Flush() {
  if (ok_ && !buf_.empty() && !file_->Write(buf_.data(), buf_.size())) {
    ok_ = false;
  }
  buf_.clear();
  return ok_;
}

bool LineWriter::Close() {
  if (!closed_) {
    closed_ = true;
    Flush();
    if (!file_->Close()) ok_ = false;
  }
  return ok_;
}

}  // namespace zk
