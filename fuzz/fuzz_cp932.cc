// Fuzz target: the code page 932 decoder and encoder of the platform
// (FromAnsi, ToAnsi, AnsiWidth) and the line reader that splits and decodes
// files in blocks (LineReader).
//
// Input: 1 configuration byte, then bytes.
//   byte 0: how the line reader gets the file: block sizes cycle through
//           1 + (byte 0 * k) % 97 for k = 1, 2, ... (0: the whole file at
//           once)
//
// Checks:
// - decoding gives at most one character per byte and never an internal
//   marker (U+FFFF); encoding what was decoded and decoding again gives the
//   same text, with U+FFFD read back as "?";
// - AnsiWidth of each character is the length of its bytes;
// - the line reader, whatever the block sizes, gives the lines that a plain
//   split at CR LF, LF and CR gives (a last line without its end counts),
//   each decoded as a whole, with its raw bytes;
// - the bytes read as UTF-16 units and encoded decode back to the same
//   units, or "?" where the code page has no character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/ansi_codec.h"
#include "platform/text_stream.h"

namespace zk {
namespace {

Platform& System() {
  static std::unique_ptr<Platform> p = MakeSystemPlatform();
  return *p;
}

// The platform's own conversions, asked one character at a time: a second
// codec built from them must decode every byte string the same way.
class PlatformSource : public AnsiCodecSource {
 public:
  // A byte that some second byte completes to one character.
  bool IsLeadByte(unsigned char b) override {
    for (int t = 0x40; t <= 0xFC; ++t) {
      const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
      Str s = System().FromAnsi(std::string(pair, 2));
      if (s.size() == 1 && s[0] != 0xFFFD) return true;
    }
    return false;
  }
  bool DecodeOne(const char* bytes, size_t n, char16_t* c) override {
    Str s = System().FromAnsi(std::string(bytes, n));
    if (s.size() != 1 || s[0] == 0xFFFD) return false;
    *c = s[0];
    return true;
  }
  bool EncodeOne(char16_t c, std::string* bytes) override {
    *bytes = System().ToAnsi(StrView(&c, 1));
    return *bytes != "?" || c == u'?';
  }
};

const AnsiCodec& RebuiltCodec() {
  static const AnsiCodec codec = [] {
    PlatformSource source;
    return AnsiCodec(source);
  }();
  return codec;
}

// A file that hands out its bytes in blocks of changing size.
class ChunkedFile : public RawFile {
 public:
  ChunkedFile(std::string bytes, int seed)
      : bytes_(std::move(bytes)), seed_(seed) {}
  long long Read(char* buf, size_t n) override {
    size_t want = n;
    if (seed_ != 0) want = std::min(n, size_t{1} + (seed_ * ++k_) % 97);
    want = std::min(want, bytes_.size() - pos_);
    std::memcpy(buf, bytes_.data() + pos_, want);
    pos_ += want;
    return static_cast<long long>(want);
  }
  bool Write(const char*, size_t) override { return false; }
  bool Close() override { return true; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  int seed_;
  size_t k_ = 0;
};

std::vector<std::string> PlainSplit(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void CheckDecoding(const std::string& bytes) {
  Platform& p = System();
  const Str text = p.FromAnsi(bytes);
  ZK_FUZZ_CHECK(text.size() <= bytes.size(), "one character per byte at most");
  ZK_FUZZ_CHECK(text.find(char16_t{0xFFFF}) == Str::npos, "no marker");
  Str expected = text;
  std::replace(expected.begin(), expected.end(), char16_t{0xFFFD}, u'?');
  ZK_FUZZ_CHECK(p.FromAnsi(p.ToAnsi(text)) == expected, "encodes back");
  Str again;
  RebuiltCodec().Decode(bytes.data(), bytes.size(), &again);
  ZK_FUZZ_CHECK(again == text, "a codec from the same answers agrees");
  for (size_t i = 0; i < text.size() && i < 64; ++i) {
    ZK_FUZZ_CHECK(static_cast<size_t>(p.AnsiWidth(text[i])) ==
                      p.ToAnsi(StrView(&text[i], 1)).size(),
                  "width is the byte count");
  }
}

void CheckLines(const std::string& bytes, int seed) {
  LineReader reader(std::make_unique<ChunkedFile>(bytes, seed), RebuiltCodec());
  const std::vector<std::string> expected = PlainSplit(bytes);
  Str text;
  std::string raw;
  size_t n = 0;
  while (reader.ReadLine(&text, &raw)) {
    ZK_FUZZ_CHECK(n < expected.size(), "no extra line");
    ZK_FUZZ_CHECK(raw == expected[n], "raw line");
    ZK_FUZZ_CHECK(text == System().FromAnsi(expected[n]), "decoded line");
    ++n;
  }
  ZK_FUZZ_CHECK(!reader.failed(), "no failure");
  ZK_FUZZ_CHECK(n == expected.size(), "every line");
}

void CheckEncoding(const std::string& bytes) {
  Str units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(
        static_cast<unsigned char>(bytes[2 * i]) |
        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  Platform& p = System();
  const Str back = p.FromAnsi(p.ToAnsi(units));
  ZK_FUZZ_CHECK(back.size() == units.size(), "one character each");
  for (size_t i = 0; i < units.size(); ++i) {
    ZK_FUZZ_CHECK(back[i] == units[i] || back[i] == u'?', "same or ?");
  }
}

}  // namespace
}  // namespace zk

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::fuzz::Header h(data, size, 1);
  const std::string bytes = zk::fuzz::Body(data, size, 1);
  zk::CheckDecoding(bytes);
  zk::CheckLines(bytes, h.byte(0));
  zk::CheckEncoding(bytes);
  return 0;
}
