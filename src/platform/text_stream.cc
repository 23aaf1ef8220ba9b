#include "platform/text_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk {

namespace {

constexpr size_t kReadBlock = size_t{256} * 1024;
// A buffer this large holds a long line (see Fill).
constexpr size_t kLongBuffer = size_t{1024} * 1024;

// The index of the first unit of s[0, n) that is no space, or n; eight
// units at a time (most lines of code are indented).
size_t FirstNonSpace(const char16_t* s, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i spaces = _mm_set1_epi16(u' ');
  for (; i + 8 <= n; i += 8) {
    const __m128i units =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi16(units, spaces));
    if (same != 0xFFFF) return i + __builtin_ctz(~same) / 2;
  }
#endif
  while (i < n && s[i] == u' ') ++i;
  return i;
}

// The same for the bytes of a line, sixteen at a time.
size_t FirstNonSpaceByte(const char* s, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i spaces = _mm_set1_epi8(' ');
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, spaces));
    if (same != 0xFFFF) return i + __builtin_ctz(~same);
  }
#endif
  while (i < n && s[i] == ' ') ++i;
  return i;
}

// The spaces at the start of the n bytes at p, when at least sixteen bytes
// from p on may be read (the line's and those after it in the buffer): the
// first sixteen looked at in one step, which most lines' indentation is
// shorter than.
size_t LeadingSpaceBytes(const char* p, size_t n) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(
                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) &
                          0xFFFF;
  if (others != 0) return std::min<size_t>(__builtin_ctz(others), n);
  if (n <= 16) return n;
  return 16 + FirstNonSpaceByte(p + 16, n - 16);
#else
  return FirstNonSpaceByte(p, n);
#endif
}

// Removes the spaces at both ends of *s in place (tabs stay).
void TrimSpaces(Str* s) {
  const char16_t* const text = s->data();
  size_t end = s->size();
  while (end > 0 && text[end - 1] == u' ') --end;
  const size_t begin = FirstNonSpace(text, end);
  if (begin != 0) {
    Str::traits_type::move(&(*s)[0], text + begin, end - begin);
  }
  if (end - begin != s->size()) s->erase(end - begin);
}

}  // namespace

bool TextReader::ReadTrimmedLine(Str* text) {
  if (!ReadLine(text)) return false;
  TrimSpaces(text);
  return true;
}

LineReader::LineReader(std::unique_ptr<RawFile> file, const AnsiCodec& codec,
                       long long size)
    : file_(std::move(file)),
      codec_(codec),
      trim_bytes_(codec.spaces_stand_alone()),
      trim_bytes_only_(trim_bytes_ && codec.space_only_from_0x20()),
      quotes_alone_(codec.quotes_only_from_their_bytes()),
      size_(size) {}

bool LineReader::Read(Str* text, std::string* raw, bool trim) {
  want_raw_ = raw != nullptr;
  size_t line_end;
  size_t skip;  // the bytes of the line's terminator
  // The walks met a byte 0x22 or 0x27 (FindTerminator), or the code page
  // gives those characters from other bytes too.
  bool quotes = !quotes_alone_;
  for (;;) {
    line_end = FindTerminator(scan_, &quotes);
    // A byte follows the terminator: a CR LF pair, or a CR or a LF alone.
    if (line_end + 1 < end_) {
      skip = buf_[line_end] == '\r' && buf_[line_end + 1] == '\n' ? 2 : 1;
      break;
    }
    // The last byte read: a LF, or a CR at the end of the file, ends the
    // line; whether a LF follows another CR is in the next block.
    if (line_end < end_ && (buf_[line_end] == '\n' || at_end_)) {
      skip = 1;
      break;
    }
    scan_ = line_end;
    if (!at_end_) {
      Fill();  // sets at_end_ when no more bytes come
      continue;
    }
    if (failed_ || (begin_ == end_ && !head_used_)) {
      head_ = Str();
      head_used_ = false;
      return false;
    }
    skip = 0;  // the last line has no terminator
    break;
  }
  // Every byte of the line was walked in this call (scan_ is begin_ when
  // it starts).
  last_line_may_hold_quote_ = quotes;
  TakeLine(line_end, skip, text, raw, trim);
  return true;
}

// The first CR or LF in [from, end_), or end_: one walk for both, which
// also looks for the quote and the apostrophe before it.
inline size_t LineReader::FindTerminator(size_t from, bool* quotes) {
  const char* const base = buf_.get();
  size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a bit for each byte that is a CR or a LF. The
  // bytes that are 0x27 with bits 0 and 2 set (0x22 '"', 0x23, 0x26 and
  // 0x27 '\'') are gathered over the blocks walked: one compare for both
  // quotes, where a line without them but with a '#' or a '&', or one
  // whose last block holds a quote after the terminator (the next line's),
  // is only taken for one that may hold a quote.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i bits = _mm_set1_epi8(0x05);
  const __m128i quote = _mm_set1_epi8(0x27);
  __m128i seen = _mm_setzero_si128();
  while (i + 16 <= end_) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    seen = _mm_or_si128(seen, _mm_cmpeq_epi8(_mm_or_si128(bytes, bits), quote));
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (hits != 0) {
      if (_mm_movemask_epi8(seen) != 0) *quotes = true;
      return i + static_cast<size_t>(__builtin_ctz(hits));
    }
    i += 16;
  }
  if (_mm_movemask_epi8(seen) != 0) *quotes = true;
#endif
  for (; i < end_; ++i) {
    if (base[i] == '\r' || base[i] == '\n') return i;
    if (base[i] == '"' || base[i] == '\'') *quotes = true;
  }
  return end_;
}

void LineReader::Fill() {
  if (!want_raw_ && scan_ - begin_ >= kLongBuffer) DecodeHead();
  if (begin_ > 0) {
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scan_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    size_t grown = capacity_ == 0 ? kReadBlock : capacity_ * 2;
    if (capacity_ > 0 && size_ >= read_total_) {
      // The most the line can take: the rest of the file, and a byte to see
      // the end. A line past kLongBuffer grows the buffer to that at once
      // (up to 64 times): doubling it through every size would leave the
      // smaller buffers behind as freed but resident heap; its pages are
      // touched only as far as the reads go. A file that grew since its
      // size was taken grows by a block, then doubles again.
      const size_t whole = end_ + static_cast<size_t>(size_ - read_total_) + 1;
      if (capacity_ >= kLongBuffer) {
        grown = std::max(grown, std::min(whole, 64 * capacity_));
      }
      grown = std::min(grown, std::max(whole, capacity_ + kReadBlock));
    }
    std::unique_ptr<char[]> bigger(new char[grown]);
    if (end_ > 0) std::memcpy(bigger.get(), buf_.get(), end_);
    buf_ = std::move(bigger);
    capacity_ = grown;
  }
  // No more at a time than the buffer holds already (or a block), so that
  // a buffer grown at once for a long line is filled as the line needs.
  const size_t room = std::min(capacity_ - end_, std::max(kReadBlock, end_));
  const long long n = file_->Read(buf_.get() + end_, room);
  if (n <= 0) {
    at_end_ = true;
    failed_ = n < 0;
    return;
  }
  end_ += static_cast<size_t>(n);
  read_total_ += n;
}

// A line of more than kLongBuffer bytes is decoded as it is read, so that
// its bytes and its characters are never all held at once: the characters
// go to head_, the buffer keeps only the bytes not yet decoded. head_ is
// reserved for the most the line can take (the rest of the file, up to 64
// times what it holds) so that it is not copied as it grows; its pages are
// touched only as far as it is filled.
void LineReader::DecodeHead() {
  const char* bytes = buf_.get() + begin_;
  const size_t n = scan_ - begin_;
  const size_t old = head_.size();
  if (head_.capacity() < old + n) {
    size_t want = std::max(old + n, 2 * head_.capacity());
    if (size_ >= read_total_) {
      const size_t whole =
          old + (end_ - begin_) + static_cast<size_t>(size_ - read_total_);
      want = std::max(want, std::min(whole, 64 * (old + n)));
    }
    head_.reserve(want);
  }
  head_.resize(old + n);
  size_t used = 0;
  head_.resize(old + codec_.DecodeStartTo(bytes, n, &head_[old], &used));
  head_used_ = true;
  begin_ += used;
}

inline void LineReader::TakeLine(size_t line_end, size_t skip, Str* text,
                                 std::string* raw, bool trim) {
  const char* line = buf_.get() + begin_;
  size_t n = line_end - begin_;
  begin_ = line_end + skip;
  scan_ = begin_;
  if (head_used_) {
    TakeLongLine(line, n, text);
    if (trim) TrimSpaces(text);
    return;
  }
  if (raw != nullptr) raw->assign(line, n);
  if (trim && trim_bytes_) {
    const size_t spaces = buf_.get() + end_ - line >= 16
                              ? LeadingSpaceBytes(line, n)
                              : FirstNonSpaceByte(line, n);
    line += spaces;
    n -= spaces;
    while (n > 0 && line[n - 1] == ' ') --n;
  }
  // Decoded apart and copied in one piece: decoding into *text would fill
  // it first. A long line is decoded into *text all the same, so that the
  // reader keeps no second copy of it.
  constexpr size_t kLongLine = size_t{64} * 1024;
  if (n == 0) {
    text->clear();
  } else if (text->size() >= n) {
    // The string passed holds room enough already (a caller reading line
    // after line into the string of an earlier one): decoded in place,
    // then cut to the characters decoded.
    text->erase(codec_.DecodeTo(line, n, &(*text)[0]));
  } else if (n <= kLongLine) {
    // (clear and append: assign's general case, for a text that may lie
    // in the string itself, is not needed here.)
    char16_t* const units = Units(n);
    const size_t decoded = codec_.DecodeTo(line, n, units);
    text->clear();
    text->append(units, decoded);
  } else {
    text->resize(n);
    text->resize(codec_.DecodeTo(line, n, &(*text)[0]));
  }
  // What the bytes left: all where the spaces stand alone and only the
  // byte 0x20 gives a space.
  if (trim && !trim_bytes_only_ && !text->empty() &&
      (text->front() == u' ' || text->back() == u' ')) {
    TrimSpaces(text);
  }
}

char16_t* LineReader::Units(size_t n) {
  if (units_capacity_ < n) {
    units_capacity_ = std::max(n, 2 * units_capacity_);
    units_.reset(new char16_t[units_capacity_]);
  }
  return units_.get();
}

void LineReader::TakeLongLine(const char* line, size_t n, Str* text) {
  const size_t old = head_.size();
  head_.resize(old + n);
  head_.resize(old + codec_.DecodeTo(line, n, &head_[old]));
  text->swap(head_);
  head_ = Str();  // nothing of the line (or the text it replaced) kept
  head_used_ = false;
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

bool LineWriter::WriteRawBytesLine(const char* bytes, size_t n) {
  buf_.append(bytes, n);
  return EndLine();
}

bool LineWriter::Flush(bool all) {
  const size_t n = all ? buf_.size() : buf_.size() / kWriteBlock * kWriteBlock;
  if (ok_ && n > 0 && !file_->Write(buf_.data(), n)) ok_ = false;
  if (!ok_) quiet_below_ = 0;
  // What a failed write left is dropped: nothing is written after it.
  if (!ok_ || n == buf_.size()) {
    buf_.clear();
  } else {
    buf_.erase(0, n);
  }
  return ok_;
}

bool LineWriter::Close() {
  if (!closed_) {
    closed_ = true;
    quiet_below_ = 0;
    Flush(/*all=*/true);
    if (!file_->Close()) ok_ = false;
  }
  return ok_;
}

}  // namespace zk
