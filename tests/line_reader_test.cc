// LineReader over files whose lines cross its blocks: lines far longer
// than a block (the buffer grown at once for them), two-byte characters cut
// by a block's end, and a file whose size differs from the one it was opened
// with. Each is read whole and must give the lines decoded as one piece.
// LineWriter writes a result file in whole blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/text_stream.h"
#include "text/text.h"

namespace zk {
namespace {

// 0x81 starts a two-byte character (0x81 and a byte from `lowest_trail`
// on, 0x40 unless told); every other byte is the character of its value,
// except `space` (none unless told), which is a space too.
class TinyCodePage : public AnsiCodecSource {
 public:
  explicit TinyCodePage(unsigned char lowest_trail = 0x40, int space = -1)
      : lowest_trail_(lowest_trail), space_(space) {}
  bool IsLeadByte(unsigned char b) override { return b == 0x81; }
  bool DecodeOne(const char* bytes, size_t n, char16_t* c) override {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (n == 1 && p[0] != 0x81) {
      *c = p[0] == space_ ? u' ' : p[0];
      return true;
    }
    if (n == 2 && p[0] == 0x81 && p[1] >= lowest_trail_) {
      *c = static_cast<char16_t>(0x3000 + p[1]);
      return true;
    }
    return false;
  }
  bool EncodeOne(char16_t, std::string*) override { return false; }

 private:
  unsigned char lowest_trail_;
  int space_;
};

const AnsiCodec& Codec() {
  static TinyCodePage source;
  static const AnsiCodec codec(source);
  return codec;
}

// Hands out the bytes at most `step` at a time.
class BytesFile : public RawFile {
 public:
  BytesFile(std::string bytes, size_t step)
      : bytes_(std::move(bytes)), step_(step) {}
  long long Read(char* buf, size_t n) override {
    const size_t k = std::min({n, step_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, k, buf);
    pos_ += k;
    return static_cast<long long>(k);
  }
  bool Write(const char*, size_t) override { return false; }
  bool Close() override { return true; }

 private:
  std::string bytes_;
  size_t step_;
  size_t pos_ = 0;
};

std::vector<Str> ReadAll(const std::string& bytes, long long size,
                         size_t step) {
  LineReader reader(std::make_unique<BytesFile>(bytes, step), Codec(), size);
  std::vector<Str> lines;
  Str line;
  while (reader.ReadLine(&line)) lines.push_back(line);
  EXPECT_FALSE(reader.failed());
  return lines;
}

TEST(LineReaderTest, LongLinesAcrossBlocksComeOutWhole) {
  const size_t kBlock = 256 * 1024;
  // A line of n bytes: "a" runs with a two-byte character every 7 bytes, so
  // that block ends fall inside characters too.
  auto make_line = [](size_t n) {
    std::string s;
    while (s.size() + 2 <= n) s += (s.size() % 7 == 5) ? "\x81\x50" : "a";
    s.resize(n, 'b');
    return s;
  };
  auto decode = [](const std::string& s) {
    Str t;
    Codec().Decode(s.data(), s.size(), &t);
    return t;
  };
  const std::vector<size_t> lengths = {
      0,          10,         kBlock - 1,     kBlock,    kBlock + 1,
      3 * kBlock, 4 * kBlock, 4 * kBlock + 3, 9 * kBlock};
  for (const char* end : {"\r\n", "\n", "\r"}) {
    std::string bytes;
    std::vector<Str> expected;
    for (size_t n : lengths) {
      const std::string line = make_line(n);
      bytes += line + end;
      expected.push_back(decode(line));
    }
    bytes += make_line(5 * kBlock + 5);  // the last line has no terminator
    expected.push_back(decode(make_line(5 * kBlock + 5)));
    const long long size = static_cast<long long>(bytes.size());
    // The size as opened, unknown, too small (the file grew since) and too
    // large; reads of any size.
    for (long long told : {size, -1LL, size / 3, 0LL, 2 * size}) {
      for (size_t step : {size_t{1} << 30, size_t{4096}, size_t{100003}}) {
        SCOPED_TRACE(testing::Message()
                     << "end "
                     << (end[0] == '\n' ? "LF"
                         : end[1]       ? "CRLF"
                                        : "CR")
                     << " size " << told << " step " << step);
        const std::vector<Str> lines = ReadAll(bytes, told, step);
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
          EXPECT_TRUE(lines[i] == expected[i]) << "line " << i;
        }
      }
    }
  }
}

// A file of one long line without a terminator, of lengths around the
// sizes at which the reader decodes what it holds.
TEST(LineReaderTest, ALongLastLineWithoutTerminatorComesOutWhole) {
  const size_t kMega = 1024 * 1024;
  for (size_t n : {kMega - 1, kMega, kMega + 1, 2 * kMega, 2 * kMega + 1,
                   3 * kMega - 1, 4 * kMega}) {
    const std::string bytes(n, 'x');
    for (long long told : {static_cast<long long>(n), -1LL}) {
      for (size_t step : {size_t{1} << 30, size_t{65536}, size_t{kMega}}) {
        SCOPED_TRACE(testing::Message()
                     << "length " << n << " size " << told << " step " << step);
        const std::vector<Str> lines = ReadAll(bytes, told, step);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0] == Str(n, u'x'));
      }
    }
  }
}

// The tiny code page with "A" standing for "Z": ASCII bytes are no longer
// their own characters, so decoding takes the table for every byte.
class ShiftedCodePage : public TinyCodePage {
 public:
  bool DecodeOne(const char* bytes, size_t n, char16_t* c) override {
    if (n == 1 && bytes[0] == 'A') {
      *c = u'Z';
      return true;
    }
    return TinyCodePage::DecodeOne(bytes, n, c);
  }
};

// The decoding rule byte by byte, for the tiny code pages.
Str DecodeAsWritten(const std::string& bytes, bool shifted) {
  Str out;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (p[i] != 0x81) {
      out += shifted && p[i] == 'A' ? u'Z' : static_cast<char16_t>(p[i]);
    } else if (i + 1 < bytes.size() && p[i + 1] >= 0x40) {
      out += static_cast<char16_t>(0x3000 + p[++i]);
    } else {
      out += u'\uFFFD';
    }
  }
  return out;
}

// Lines split as written: a line ends at a CR, a LF or a CR LF; the last
// one needs no terminator.
std::vector<Str> SplitAsWritten(const std::string& bytes) {
  std::vector<Str> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      line += bytes[i];
      continue;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(DecodeAsWritten(line, false));
    line.clear();
  }
  if (!line.empty()) lines.push_back(DecodeAsWritten(line, false));
  return lines;
}

// Random files of short and long lines with every kind of terminator, read
// in blocks of several sizes (the terminators are searched for sixteen
// bytes at a time).
TEST(LineReaderTest, LinesEqualTheSplitAsWritten) {
  const std::vector<std::string> pieces = {"a",
                                           "abcdefghijklmno",
                                           std::string(40, 'x'),
                                           "\r",
                                           "\n",
                                           "\r\n",
                                           "\n\r",
                                           "\x81",
                                           "\x81\x40",
                                           "\x81\r"};
  std::mt19937 random(13);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int k = random() % 12; k > 0; --k) {
      bytes += pieces[random() % pieces.size()];
    }
    const std::vector<Str> want = SplitAsWritten(bytes);
    for (size_t step : {size_t{1} << 30, size_t{7}, size_t{1}}) {
      ASSERT_EQ(ReadAll(bytes, static_cast<long long>(bytes.size()), step),
                want)
          << round << " step " << step;
    }
  }
}

// Each line read into a string that holds older text, shorter or longer
// than the line (the reader decodes into a string long enough in place):
// the line comes out alone, as read into an empty string.
TEST(LineReaderTest, LinesReadOverOlderText) {
  const std::vector<std::string> pieces = {"a",  "abcdefghijklmno", "\r\n",
                                           "\n", "\x81\x40",        "\x81"};
  std::mt19937 random(19);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int k = random() % 12; k > 0; --k) {
      bytes += pieces[random() % pieces.size()];
    }
    const std::vector<Str> want = SplitAsWritten(bytes);
    LineReader reader(std::make_unique<BytesFile>(bytes, 5), Codec(),
                      static_cast<long long>(bytes.size()));
    std::vector<Str> got;
    Str line;
    for (;;) {
      line.assign(random() % 40, u'q');
      if (!reader.ReadLine(&line)) break;
      got.push_back(line);
    }
    ASSERT_EQ(got, want) << round;
  }
}

// Random texts of ASCII runs of every length around the sixteen, eight and
// four bytes decoded at once, lead bytes, completed or not, and other high
// bytes.
TEST(AnsiCodecTest, DecodingEqualsTheRuleByteByByte) {
  static ShiftedCodePage shifted_source;
  static const AnsiCodec shifted(shifted_source);
  const std::vector<std::string> pieces = {
      "a",        "A",         "abc",
      "abcd",     "abcde",     "abcdefg",
      "abcdefgh", "abcdefghi", std::string(17, 'q'),
      "\x81",     "\x81\x40",  "\x81\x81",
      "\x80",     "\xff",      std::string(1, '\0')};
  std::mt19937 random(3);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (int k = random() % 8; k > 0; --k) {
      bytes += pieces[random() % pieces.size()];
    }
    for (bool is_shifted : {false, true}) {
      const AnsiCodec& codec = is_shifted ? shifted : Codec();
      const Str want = DecodeAsWritten(bytes, is_shifted);
      Str got;
      codec.Decode(bytes.data(), bytes.size(), &got);
      ASSERT_TRUE(got == want) << round << (is_shifted ? " shifted" : "");
      // The start of the text: all but a last lead byte, which the bytes
      // after it may complete.
      std::vector<char16_t> start(bytes.size() + 1);
      size_t used = 0;
      const size_t n =
          codec.DecodeStartTo(bytes.data(), bytes.size(), start.data(), &used);
      const bool last_lead =
          !bytes.empty() && bytes.back() == '\x81' && want.back() == u'\uFFFD';
      ASSERT_EQ(used, bytes.size() - (last_lead ? 1 : 0)) << round;
      ASSERT_TRUE(Str(start.data(), n) ==
                  DecodeAsWritten(bytes.substr(0, used), is_shifted))
          << round;
    }
  }
}

// The encoding rule character by character, for the tiny code pages:
// a character decoding gives comes back as its bytes, any other as "?".
std::string EncodeAsWritten(const Str& text, bool shifted) {
  std::string out;
  for (char16_t c : text) {
    if (shifted && c == u'Z') {
      out += 'A';
    } else if (shifted && c == u'A') {
      out += '?';
    } else if (c < 0x100 && c != 0x81) {
      out += static_cast<char>(c);
    } else if (c >= 0x3040 && c <= 0x30FF) {
      out += '\x81';
      out += static_cast<char>(c - 0x3000);
    } else {
      out += '?';
    }
  }
  return out;
}

// Random texts of ASCII runs of every length around the sixteen and four
// characters encoded at once, broken by two-byte characters, characters
// the code pages lack (lone surrogates too) and one-byte characters from
// 0x80 up, encoded short (through the stack) and long.
TEST(AnsiCodecTest, EncodingEqualsTheRuleCharacterByCharacter) {
  static ShiftedCodePage shifted_source;
  static const AnsiCodec shifted(shifted_source);
  const std::vector<Str> pieces = {
      u"a",          u"A",
      u"Z",          u"abc",
      u"abcd",       u"abcdefgh",
      Str(15, u'q'), Str(16, u'r'),
      Str(17, u's'), Str(70, u't'),
      u"\u3041",     u"\u30ff",
      u"\u4e00",     Str(1, static_cast<char16_t>(0xD800)),
      u"\u0080",     u"\u0081",
      u"\u00ff",     u"\u0100",
      Str(1, u'\0')};
  std::mt19937 random(5);
  for (int round = 0; round < 20000; ++round) {
    Str text;
    for (int k = random() % 8; k > 0; --k) {
      text += pieces[random() % pieces.size()];
    }
    for (bool is_shifted : {false, true}) {
      const AnsiCodec& codec = is_shifted ? shifted : Codec();
      const std::string want = EncodeAsWritten(text, is_shifted);
      std::string got = "x";
      codec.EncodeAppend(text, &got);
      ASSERT_EQ(got, "x" + want) << round << (is_shifted ? " shifted" : "");
    }
  }
}

// The lines of bytes read trimmed, in blocks of `step` bytes, each into a
// string that holds older text.
std::vector<Str> ReadAllTrimmed(const std::string& bytes,
                                const AnsiCodec& codec, size_t step) {
  LineReader reader(std::make_unique<BytesFile>(bytes, step), codec,
                    static_cast<long long>(bytes.size()));
  std::vector<Str> lines;
  Str line = u"older text";
  while (reader.ReadTrimmedLine(&line)) lines.push_back(line);
  EXPECT_FALSE(reader.failed());
  return lines;
}

// Random files of lines with runs of spaces at both ends (around the
// sixteen bytes stepped over at once), tabs, lead bytes before spaces and
// at the ends: read trimmed, each line is the line read whole and trimmed,
// with the spaces left out as bytes (0x20 is always a space in the tiny
// code page; in the second another byte is a space too, which the text
// decoded loses at its ends) and without (in the third, where 0x20
// completes a lead byte and another byte is a space too).
TEST(LineReaderTest, LinesReadTrimmedAreTheLinesTrimmed) {
  // 0x82 is a space too.
  static TinyCodePage other_space_source(0x40, 0x82);
  static const AnsiCodec other_space(other_space_source);
  // 0x81 takes any byte from 0x20 on, so that a 0x20 byte after it is no
  // space; 0x82 is a space too.
  static TinyCodePage space_trail_source(0x20, 0x82);
  static const AnsiCodec space_trail(space_trail_source);
  ASSERT_TRUE(Codec().spaces_stand_alone());
  ASSERT_TRUE(Codec().space_only_from_0x20());
  ASSERT_TRUE(other_space.spaces_stand_alone());
  ASSERT_FALSE(other_space.space_only_from_0x20());
  ASSERT_FALSE(space_trail.spaces_stand_alone());
  const std::vector<std::string> pieces = {" ",
                                           "   ",
                                           std::string(15, ' '),
                                           std::string(17, ' '),
                                           "\t",
                                           "a",
                                           "x = 1",
                                           "\x81",
                                           "\x81 ",
                                           "\x81\x40",
                                           "\x82",
                                           "\r\n",
                                           "\n",
                                           "\r"};
  std::mt19937 random(31);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int k = random() % 14; k > 0; --k) {
      bytes += pieces[random() % pieces.size()];
    }
    for (const AnsiCodec* codec : {&Codec(), &other_space, &space_trail}) {
      LineReader whole(std::make_unique<BytesFile>(bytes, 1 << 30), *codec,
                       static_cast<long long>(bytes.size()));
      std::vector<Str> want;
      Str line;
      while (whole.ReadLine(&line)) want.push_back(Trim(line));
      for (size_t step : {size_t{1} << 30, size_t{7}, size_t{1}}) {
        ASSERT_EQ(ReadAllTrimmed(bytes, *codec, step), want)
            << round << " step " << step
            << (codec == &Codec()       ? ""
                : codec == &other_space ? " other space"
                                        : " space trail");
      }
    }
  }
}

// The tiny code page where the byte 0x82 is an apostrophe too.
class ApostropheCodePage : public TinyCodePage {
 public:
  bool DecodeOne(const char* bytes, size_t n, char16_t* c) override {
    if (n == 1 && static_cast<unsigned char>(bytes[0]) == 0x82) {
      *c = u'\'';
      return true;
    }
    return TinyCodePage::DecodeOne(bytes, n, c);
  }
};

// Random files of lines with quotes, apostrophes and the bytes the reader's
// sixteen-byte walk takes for them ('#', '&'), around and across the
// sixteen bytes walked at once and the blocks read, long lines among them:
// a line the reader says holds no quote holds neither a quote nor an
// apostrophe, read whole and trimmed, and a line whose bytes hold none of
// the four is said to hold none when it is alone in the file. Where another
// byte gives an apostrophe, every line may hold one.
TEST(LineReaderTest, LinesSaidToHoldNoQuoteHoldNone) {
  static ApostropheCodePage apostrophe_source;
  static const AnsiCodec apostrophe(apostrophe_source);
  ASSERT_TRUE(Codec().quotes_only_from_their_bytes());
  ASSERT_FALSE(apostrophe.quotes_only_from_their_bytes());
  const std::vector<std::string> pieces = {" ",
                                           "a",
                                           "x = 1",
                                           std::string(15, 'b'),
                                           std::string(17, 'c'),
                                           "\"",
                                           "'",
                                           "#",
                                           "&",
                                           "!",
                                           "(",
                                           "\x81",
                                           "\x81\"",
                                           "\x82",
                                           "\r\n",
                                           "\n",
                                           "\r",
                                           "\r\n"};
  auto holds_quote = [](const Str& line) {
    return line.find_first_of(u"\"'") != Str::npos;
  };
  std::mt19937 random(17);
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    for (int k = random() % 24; k > 0; --k) {
      bytes += pieces[random() % pieces.size()];
    }
    if (round % 200 == 0) bytes += std::string(2 * 1024 * 1024, 'z') + "'";
    // (A long line in blocks of some size: byte by byte it would take long.)
    const std::vector<size_t> steps =
        bytes.size() > 100000 ? std::vector<size_t>{size_t{1} << 30, 100003}
                              : std::vector<size_t>{size_t{1} << 30, 7, 1};
    for (const AnsiCodec* codec : {&Codec(), &apostrophe}) {
      for (size_t step : steps) {
        for (bool trim : {false, true}) {
          LineReader reader(std::make_unique<BytesFile>(bytes, step), *codec,
                            static_cast<long long>(bytes.size()));
          Str line;
          int k = 0;
          while (trim ? reader.ReadTrimmedLine(&line)
                      : reader.ReadLine(&line)) {
            if (codec == &apostrophe) {
              ASSERT_TRUE(reader.LastLineMayHoldQuote()) << round;
            } else if (!reader.LastLineMayHoldQuote()) {
              ASSERT_FALSE(holds_quote(line))
                  << round << " line " << k << " step " << step;
            }
            ++k;
          }
        }
      }
    }
  }
  // A line alone, its bytes without the four, is said to hold no quote.
  for (const std::string& bytes :
       {std::string("x = 1"), std::string(40, 'a') + "\r\n",
        std::string("  If a Then b ' \x81") /* with an apostrophe */}) {
    LineReader reader(std::make_unique<BytesFile>(bytes, 1 << 30), Codec(),
                      static_cast<long long>(bytes.size()));
    Str line;
    ASSERT_TRUE(reader.ReadTrimmedLine(&line));
    EXPECT_EQ(reader.LastLineMayHoldQuote(),
              bytes.find('\'') != std::string::npos)
        << ToUtf8(line);
  }
}

// Lines past the size from which the reader decodes a line as it reads it,
// with spaces at both ends: read trimmed as the short ones.
TEST(LineReaderTest, LongLinesReadTrimmed) {
  const size_t kMega = 1024 * 1024;
  const std::string inner = "a" + std::string(2 * kMega, 'x') + "\x81";
  const std::string bytes = std::string(100, ' ') + inner + "   \r\n" +
                            std::string(3, ' ') + inner + "\n " + inner;
  Str want;
  Codec().Decode(inner.data(), inner.size(), &want);
  for (size_t step : {size_t{1} << 30, size_t{100003}}) {
    const std::vector<Str> lines = ReadAllTrimmed(bytes, Codec(), step);
    ASSERT_EQ(lines.size(), 3u) << step;
    for (const Str& line : lines) EXPECT_TRUE(line == want) << step;
  }
}

// Keeps what LineWriter writes and where each write starts; refuses every
// write from the `fail_at`-th on.
class RecordingFile : public RawFile {
 public:
  RecordingFile(std::string* bytes, std::vector<size_t>* starts, int fail_at)
      : bytes_(bytes), starts_(starts), fail_at_(fail_at) {}
  long long Read(char*, size_t) override { return -1; }
  bool Write(const char* data, size_t n) override {
    if (static_cast<int>(starts_->size()) == fail_at_) return false;
    starts_->push_back(bytes_->size());
    bytes_->append(data, n);
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string* bytes_;
  std::vector<size_t>* starts_;
  int fail_at_;
};

// Lines of every size written every way a result file is written (a text,
// raw bytes, lines put together in the writer's buffer, lines longer than
// a block): the file holds them in order, each ended by CR LF, and every
// write but the last starts and ends at a multiple of the block. After a
// refused write nothing more is written, and every later call and the
// close report the failure.
TEST(LineWriterTest, WritesTheLinesInWholeBlocks) {
  constexpr size_t kBlock = LineWriter::kWriteBlock;
  std::mt19937 random(29);
  for (int fail_at : {-1, 0, 1, 3}) {
    for (int round = 0; round < 4; ++round) {
      std::string written;
      std::vector<size_t> starts;
      LineWriter writer(
          std::make_unique<RecordingFile>(&written, &starts, fail_at), Codec());
      std::string want;
      bool ok = true;
      while (want.size() < 5 * kBlock) {
        const size_t sizes[] = {0, 1, 37, 4000, kBlock - 1, kBlock + 3};
        std::string line(sizes[random() % 6] / (1 + random() % 4),
                         static_cast<char>('a' + random() % 26));
        bool ok_now;
        switch (random() % 4) {
          case 0:
            ok_now = writer.WriteLine(Str(line.begin(), line.end()));
            break;
          case 1:
            ok_now = writer.WriteRawLine(line);
            break;
          case 2:
            ok_now = writer.WriteRawBytesLine(line.data(), line.size());
            break;
          default: {
            // Below its QuietLinesBelow() the writer only takes the lines.
            const bool quiet = writer.LineBuffer()->size() + line.size() + 2 <
                               *writer.QuietLinesBelow();
            const size_t writes = starts.size();
            *writer.LineBuffer() += line + "\r\n";
            ok_now = writer.EndBufferedLines();
            if (quiet) {
              EXPECT_TRUE(ok_now);
              EXPECT_EQ(starts.size(), writes);
            }
            break;
          }
        }
        // A failed write puts the quiet size out: every call is told.
        if (!ok_now) EXPECT_EQ(*writer.QuietLinesBelow(), 0u);
        want += line + "\r\n";
        if (ok && !ok_now) {
          // What the refused write held and everything after it is lost.
          ok = false;
          EXPECT_EQ(static_cast<int>(starts.size()), fail_at);
        }
        ASSERT_EQ(ok_now, ok) << fail_at << " " << round;
      }
      EXPECT_EQ(writer.Close(), ok);
      EXPECT_EQ(*writer.QuietLinesBelow(), 0u);  // closed
      if (ok) {
        EXPECT_EQ(written, want);
      } else {
        EXPECT_EQ(written, want.substr(0, written.size()));
        EXPECT_FALSE(writer.WriteLine(u"x"));
      }
      for (size_t k = 0; k < starts.size(); ++k) {
        EXPECT_EQ(starts[k] % kBlock, 0u) << k;
      }
    }
  }
}

}  // namespace
}  // namespace zk
