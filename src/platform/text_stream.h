// The text reader and writer that both platforms hand out: lines split on
// bytes (CR and LF never occur inside a two-byte character of the ANSI code
// pages), decoded and encoded through an AnsiCodec, over a file that each
// platform opens with its own API.
#ifndef ZENKARO_PLATFORM_TEXT_STREAM_H_
#define ZENKARO_PLATFORM_TEXT_STREAM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "platform/ansi_codec.h"
#include "platform/platform.h"

namespace zk {

// An open file of the operating system. The destructor closes it when
// Close() was not called.
class RawFile {
 public:
  virtual ~RawFile() = default;
  // Reads up to n bytes into buf. Returns how many were read, 0 at the end
  // of the file, -1 when reading failed.
  virtual long long Read(char* buf, size_t n) = 0;
  // Writes all n bytes; false when they could not all be written.
  virtual bool Write(const char* data, size_t n) = 0;
  // Closes the file; false when the system reports that data was lost.
  virtual bool Close() = 0;
};

// Reads the file in large blocks; a line may be longer than a block.
class LineReader : public TextReader {
 public:
  // codec must outlive the reader; size is the file's size (-1: unknown).
  LineReader(std::unique_ptr<RawFile> file, const AnsiCodec& codec,
             long long size = -1);
  bool ReadLine(Str* text, std::string* raw = nullptr) override {
    return Read(text, raw, false);
  }
  // Where the codec's spaces stand alone, the spaces at the line's ends are
  // left out as bytes, before the line is decoded.
  bool ReadTrimmedLine(Str* text) override { return Read(text, nullptr, true); }
  bool failed() const override { return failed_; }
  long long size() const override { return size_; }

 private:
  // ReadLine, without the spaces at the line's ends when `trim`.
  bool Read(Str* text, std::string* raw, bool trim);
  // Reads more bytes after end_, moving the unread part to the front and
  // growing the buffer when a line fills it (the first call allocates it).
  // Sets at_end_ when nothing more comes (and failed_ when reading failed).
  void Fill();
  // Decodes the bytes of a long line read so far into head_ (see Fill).
  void DecodeHead();
  // Index of the first CR or LF in [from, end_), or end_ when there is none;
  // sets *quotes when a byte 0x22 or 0x27 comes before it (and may when
  // other bytes do: see there).
  size_t FindTerminator(size_t from, bool* quotes);
  // Delivers buf_[begin_, line_end) and skips a terminator of `skip` bytes.
  void TakeLine(size_t line_end, size_t skip, Str* text, std::string* raw,
                bool trim);
  // The rest of a long line, n bytes at `line`, after its start in head_.
  __attribute__((noinline)) void TakeLongLine(const char* line, size_t n,
                                              Str* text);
  // units_, with room for n characters.
  char16_t* Units(size_t n);

  std::unique_ptr<RawFile> file_;
  const AnsiCodec& codec_;
  // Not initialised: only the bytes in [0, end_) are ever read.
  std::unique_ptr<char[]> buf_;
  size_t capacity_ = 0;
  // The characters of the line being delivered, before they are copied out.
  std::unique_ptr<char16_t[]> units_;
  size_t units_capacity_ = 0;
  // The characters of a long line's bytes already decoded and dropped from
  // the buffer (see Fill); the rest of the line follows in the buffer.
  Str head_;
  bool head_used_ = false;
  bool want_raw_ = false;  // the line being read is wanted as bytes too
  // codec_.spaces_stand_alone(): a trimmed line's spaces go as bytes.
  const bool trim_bytes_;
  // And no other bytes give a space (codec_.space_only_from_0x20()): the
  // text decoded from the bytes left needs no trimming after.
  const bool trim_bytes_only_;
  // codec_.quotes_only_from_their_bytes(): LastLineMayHoldQuote() false for
  // a line whose bytes hold no 0x22 and no 0x27.
  const bool quotes_alone_;
  size_t begin_ = 0;  // start of the unread bytes
  size_t scan_ = 0;   // [begin_, scan_) holds no line terminator
  size_t end_ = 0;    // end of the bytes read so far
  bool at_end_ = false;
  bool failed_ = false;
  long long size_;
  long long read_total_ = 0;  // bytes read from the file so far
};

// Collects lines in a buffer and writes it in whole blocks of kWriteBlock
// bytes (what is left of a block stays in the buffer until Close), so that
// every write but the last starts and ends at a multiple of the block in
// the file: the system can then keep the file's pages in large pieces,
// which costs about half of what small pieces cost, both when a large
// result file is written and when it is deleted. A failed write is
// reported by the call that triggered it, by every later call and by
// Close().
class LineWriter : public TextWriter {
 public:
  // codec must outlive the writer.
  LineWriter(std::unique_ptr<RawFile> file, const AnsiCodec& codec);
  ~LineWriter() override;
  bool WriteLine(StrView text) override;
  bool WriteRawLine(const std::string& bytes) override;
  bool WriteRawBytesLine(const char* bytes, size_t n) override;
  std::string* LineBuffer() override { return closed_ ? nullptr : &buf_; }
  bool EndBufferedLine() override { return EndLine(); }
  bool EndBufferedLines() override {
    if (buf_.size() >= kWriteBlock) Flush();
    return ok_;
  }
  const size_t* QuietLinesBelow() override { return &quiet_below_; }
  bool Close() override;

  // The buffer's whole blocks are written out once it holds one.
  static constexpr size_t kWriteBlock = size_t{256} * 1024;

 private:
  // Ends the line in the buffer with CR LF (inline: a finding ends several
  // lines, each of a few ten bytes).
  bool EndLine() {
    buf_.push_back('\r');
    buf_.push_back('\n');
    if (buf_.size() >= kWriteBlock) Flush();
    return ok_;
  }
  // Writes the buffer's whole blocks, or with `all` every byte it holds.
  bool Flush(bool all = false);

  std::unique_ptr<RawFile> file_;
  const AnsiCodec& codec_;
  std::string buf_;
  bool ok_ = true;
  bool closed_ = false;
  // kWriteBlock while every write succeeded and the writer is open, else 0.
  size_t quiet_below_ = kWriteBlock;
};

// The new file behind a writer from OpenTextReplace or OpenTextUpdate, in
// the platform's own terms.
class FileVersion {
 public:
  virtual ~FileVersion() = default;
  // Puts the closed new file in its place; false when that failed.
  virtual bool Commit() = 0;
  // Removes the new file (it was not, or could not be, put in place).
  virtual void Discard() = 0;
};

// A writer whose Close() commits its new file when every line was written
// and the file closed cleanly, and discards it otherwise; destroyed
// without Close(), it discards it too.
class VersionWriter : public TextWriter {
 public:
  VersionWriter(std::unique_ptr<TextWriter> lines,
                std::unique_ptr<FileVersion> version)
      : lines_(std::move(lines)), version_(std::move(version)) {}
  ~VersionWriter() override {
    if (!closed_) {
      lines_->Close();
      version_->Discard();
    }
  }
  bool WriteLine(StrView text) override { return lines_->WriteLine(text); }
  bool WriteRawLine(const std::string& bytes) override {
    return lines_->WriteRawLine(bytes);
  }
  bool WriteRawBytesLine(const char* bytes, size_t n) override {
    return lines_->WriteRawBytesLine(bytes, n);
  }
  std::string* LineBuffer() override {
    return closed_ ? nullptr : lines_->LineBuffer();
  }
  bool EndBufferedLine() override { return lines_->EndBufferedLine(); }
  bool EndBufferedLines() override { return lines_->EndBufferedLines(); }
  const size_t* QuietLinesBelow() override { return lines_->QuietLinesBelow(); }
  bool Close() override {
    if (!closed_) {
      closed_ = true;
      ok_ = lines_->Close() && version_->Commit();
      if (!ok_) version_->Discard();
    }
    return ok_;
  }

 private:
  std::unique_ptr<TextWriter> lines_;
  std::unique_ptr<FileVersion> version_;
  bool closed_ = false;
  bool ok_ = false;
};

// What both system platforms share: the conversions and widths of their
// ANSI code page, through one codec that lives for the rest of the process
// (one of CachedCodePageCodec's): it is the platform's AnsiConversionKey.
class CodecPlatform : public Platform {
 public:
  explicit CodecPlatform(const AnsiCodec& codec) : codec_(codec) {}

  std::string ToAnsi(StrView text) override {
    std::string bytes;
    codec_.EncodeAppend(text, &bytes);
    return bytes;
  }
  Str FromAnsi(const std::string& bytes) override {
    Str text;
    codec_.Decode(bytes.data(), bytes.size(), &text);
    return text;
  }
  void AppendAnsi(StrView text, std::string* out) override {
    codec_.EncodeAppend(text, out);
  }
  int AnsiWidth(char16_t c) override { return codec_.Width(c); }
  const void* AnsiConversionKey() override { return &codec_; }
  const AnsiCodec* Codec() override { return &codec_; }

 protected:
  const AnsiCodec& codec() const { return codec_; }

 private:
  const AnsiCodec& codec_;
};

}  // namespace zk

#endif  // ZENKARO_PLATFORM_TEXT_STREAM_H_
