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

bool ResultFile::Close() {
  if (!writer_) return true;
  bool ok = writer_->Close();
  writer_.reset();
  return ok;
}

}  // namespace zk
