// FormatFinding puts a finding's lines together as bytes: fixed texts
// encoded once per code page and language, widths taken from the encoded
// bytes, the shown path of the last member kept. Here random findings are
// checked against the plain rule: the lines put together as UTF-16 text,
// widths summed with AnsiWidth character by character, each line encoded
// with ToAnsi. Code pages, languages, forms and the fixed log change from
// one finding to the next, so that every kept text is also seen going stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/messages.h"
#include "platform/ansi_codec.h"
#include "platform/text_stream.h"
#include "run/finding.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"

namespace zk {
namespace {

using Lines = std::vector<std::string>;

// --- the plain rule --------------------------------------------------------

int PlainWidth(Platform& platform, StrView text) {
  int bytes = 0;
  for (char16_t c : text) bytes += platform.AnsiWidth(c);
  return bytes;
}

Str PlainShownPath(Context& ctx, const Str& file) {
  if (!IsOn(ctx.host.ExtOption(kExtFixedLog))) return file;
  if (file.size() >= 2 && (file[1] == u'\\' || file[1] == u':')) return file;
  Str base = ctx.state.session.project_folder;
  Str rest = file;
  for (;;) {
    Str joined = base + rest;
    size_t up = joined.find(u"..\\");
    if (up == Str::npos) return joined;
    rest = joined.substr(up + 3);
    Str folder = joined.substr(0, up == 0 ? 0 : up - 1);
    base = folder.substr(0, LastBackslash(folder));
  }
}

// The source line in parts of at most 80 bytes: a part of more is cut
// after the last space in the upper half of its longest prefix of at most
// 77 bytes (else after that prefix) and ends in the wrap mark.
void PlainSource(Context& ctx, StrView source, Lines* out) {
  const Str indent = u"            > ";
  const Str mark = LocalText(kTextWrapMark, ctx.state.language);
  size_t pos = 0;
  for (;;) {
    Str part = indent + Str(source.substr(pos, 81));
    if (PlainWidth(ctx.platform, part) <= 80) {
      out->push_back(ctx.platform.ToAnsi(part));
      return;
    }
    size_t best = 0;
    int bytes = 0;
    while (best < part.size() && best < 77) {
      const int w = ctx.platform.AnsiWidth(part[best]);
      if (bytes + w > 77) break;
      bytes += w;
      ++best;
    }
    size_t k = best;
    for (size_t p = best; p > best / 2; --p) {
      if (part[p - 1] == u' ') {
        k = p;
        break;
      }
    }
    out->push_back(ctx.platform.ToAnsi(part.substr(0, k) + mark));
    pos += k - indent.size();
  }
}

Lines PlainLines(Context& ctx, const Finding& f) {
  const Language lang = ctx.state.language;
  const FindingText t = DescribeFinding(f, lang);
  const Str path = PlainShownPath(ctx, Str(f.source_file));
  const Str number = f.line != -1 ? Decimal(f.line) : Str();
  Lines out;
  if (ctx.state.csv_output) {
    Str line = t.label + u"," + t.detail + u"," + path + u"," + number;
    if (!t.procedure.empty()) {
      line += LocalText(kTextCsvProcedure, lang) + t.procedure;
    } else if (!t.object.empty()) {
      line += LocalText(kTextCsvObject, lang) + t.object;
    } else {
      line += u",,";
    }
    line += u",,,,";
    line += f.source_text;
    out.push_back(ctx.platform.ToAnsi(line));
    return out;
  }
  const int width = PlainWidth(ctx.platform, t.label);
  out.push_back(ctx.platform.ToAnsi(
      t.label + Str(width < 12 ? 12 - width : 0, u' ') + u":" + t.detail));
  Str where = Str(13, u' ') + path;
  if (f.line != -1) where += u"(" + number + u")";
  if (!t.procedure.empty()) {
    where += LocalText(kTextListProcedure, lang) + t.procedure + u" ]";
  } else if (!t.object.empty()) {
    where += LocalText(kTextListObject, lang) + t.object + u" ]";
  }
  out.push_back(ctx.platform.ToAnsi(where));
  if (!f.source_text.empty()) PlainSource(ctx, f.source_text, &out);
  return out;
}

// --- the lines as FormatFinding gives them ---------------------------------

// Keeps every line in the buffer (as the worker threads do) or takes each
// out as it ends (as OutputCheckError does).
class Collector : public FindingLines {
 public:
  explicit Collector(bool take_out)
      : FindingLines(buffer_), take_out_(take_out) {}
  void LineEnd() override {
    lines.push_back(buffer_.substr(start_));
    if (take_out_) buffer_.clear();
    start_ = buffer_.size();
  }
  Lines lines;

 private:
  std::string buffer_ = "bytes of an earlier finding";
  size_t start_ = buffer_.size();
  bool take_out_;
};

// Takes the lines with their CR LF, as the result file's buffer and the
// worker threads do, and each time it is told takes them out.
class LineEndsCollector : public FindingLines {
 public:
  LineEndsCollector() : FindingLines(buffer_, /*line_ends=*/true) {}
  void LineEnd() override {
    ++calls;
    const std::string got = buffer_.substr(start_);
    EXPECT_TRUE(got.size() >= 2 && got.compare(got.size() - 2, 2, "\r\n") == 0)
        << "told in the middle of a line";
    for (size_t at = 0; at < got.size();) {
      const size_t end = got.find("\r\n", at);
      lines.push_back(got.substr(at, end - at));
      at = end + 2;
    }
    buffer_.clear();  // taken out, as the writer does when its buffer fills
    start_ = 0;
  }
  Lines lines;
  int calls = 0;

 private:
  std::string buffer_ = "earlier lines\r\n";
  size_t start_ = buffer_.size();
};

// --- random findings -------------------------------------------------------

// Characters of one and two bytes in code page 932, ones that code pages
// 1252 and 936 hold differently or not at all ("?"), a lone surrogate, and
// many spaces (the cut looks for them).
const std::vector<Str> kTokens = {u"Dim ",
                                  u"x",
                                  u" ",
                                  u"  ",
                                  u"関数",
                                  u"ｱｲ",
                                  u"⇔",
                                  u"é",
                                  u"€",
                                  u"中",
                                  Str(1, char16_t{0xD800}),
                                  u"\"",
                                  u"Mid$(",
                                  u"abcdefghij",
                                  u",",
                                  u"\\",
                                  u"ﾞ",
                                  u"\u00A0",
                                  u"\t",
                                  u"あいう"};

Str RandomText(std::mt19937& random, size_t max_tokens) {
  Str text;
  const size_t n = random() % (max_tokens + 1);
  for (size_t i = 0; i < n; ++i) text += kTokens[random() % kTokens.size()];
  return text;
}

const int kKinds[] = {kOptionExplicit,
                      kImplicitPublic,
                      kImplicitVariant,
                      kUnusedLocal,
                      kImplicitByRef,
                      kStringFunction,
                      kImplicitDefaultProperty,
                      kEmptyProcedure,
                      kClipControlsOn,
                      kPublicInForm,
                      kUserWordMatch,
                      kMissingOnError,
                      kUnusedProcedure,
                      kModuleVariable,
                      13,
                      99};

// Paths of one length that differ in one place only, of fewer and more
// than eight characters, among them.
const Str kFiles[] = {u"Module1.bas",
                      u"..\\common\\m.bas",
                      u"C:\\lib\\x.cls",
                      u"frmﾒｲﾝ.frm",
                      u"sub\\..\\€.bas",
                      u"Module2.bas",
                      u"forms\\frmMain01.frm",
                      u"forms\\frmMain02.frm",
                      u"m1.bas",
                      u"m2.bas"};
const Str kFolders[] = {u"C:\\proj\\app\\", u"C:\\", u"D:\\作業\\"};

struct PlatformCase {
  std::unique_ptr<Platform> platform;
  const char* name;
};

TEST(FindingBytesTest, AgreesWithThePlainRuleOnRandomFindings) {
  std::vector<PlatformCase> setups;
  setups.push_back({std::make_unique<MemoryPlatform>(), "memory"});
  for (int codepage : {932, 1252, 936}) {
    std::unique_ptr<Platform> system = MakeSystemPlatform(codepage);
    ASSERT_NE(system, nullptr) << codepage;
    setups.push_back({std::move(system), "system"});
  }
  AppState state;
  FakeHost host(state);
  std::mt19937 random(20261220);
  for (int round = 0; round < 20000; ++round) {
    PlatformCase& setup = setups[random() % setups.size()];
    Context ctx{*setup.platform, host, state};
    state.language = random() % 2 ? Language::kJapanese : Language::kEnglish;
    state.csv_output = random() % 4 == 0;
    state.window.chk_ext_option[kExtFixedLog] = random() % 3 == 0 ? 1 : 0;
    state.session.project_folder = kFolders[random() % 3];

    Finding f;
    f.kind = kKinds[random() % (sizeof kKinds / sizeof kKinds[0])];
    f.source_file = kFiles[random() % (sizeof kFiles / sizeof kFiles[0])];
    f.line = static_cast<int>(random() % 4) - 1;
    if (random() % 2) f.line = static_cast<int>(random() % 100000);
    // Numbers of every length, up to the largest.
    if (random() % 8 == 0)
      f.line = static_cast<int>(random() >> (random() % 32));
    // The finding views its texts.
    const Str procedure = RandomText(random, 3);
    const Str word = random() % 5 == 0 ? Str(u"use") : RandomText(random, 4);
    f.procedure_name = procedure;
    f.word = word;
    // Mostly lines of about one part, some of many.
    const Str source = RandomText(random, random() % 8 == 0 ? 120 : 25);
    f.source_text = source;

    const Lines expected = PlainLines(ctx, f);
    for (bool take_out : {false, true}) {
      Collector out(take_out);
      FormatFinding(ctx, f, out);
      ASSERT_EQ(out.lines, expected)
          << setup.name << " round " << round << " kind " << f.kind
          << " source " << ToUtf8(source) << " take_out " << take_out;
    }
    LineEndsCollector with_ends;
    FormatFinding(ctx, f, with_ends);
    ASSERT_EQ(with_ends.lines, expected)
        << setup.name << " round " << round << " kind " << f.kind << " source "
        << ToUtf8(source) << " with line ends";
  }
}

// Names, messages and source lines of ASCII of every length up to past
// two parts, each with one other character at every place or none: the
// leading ASCII is narrowed in blocks of sixteen and eight and the rest
// encoded by the codec, a one-part line is written with the first lines.
// The same texts make the paths.
TEST(FindingBytesTest, AsciiRunsWithOneOtherCharacterAnywhere) {
  std::vector<std::unique_ptr<Platform>> platforms;
  for (int codepage : {932, 1252}) {
    platforms.push_back(MakeSystemPlatform(codepage));
    ASSERT_NE(platforms.back(), nullptr) << codepage;
  }
  platforms.push_back(std::make_unique<MemoryPlatform>());
  const Str others[] = {u"ｱ", u"予", u"é", u"\u0080", Str(1, char16_t{0xD800})};
  AppState state;
  FakeHost host(state);
  std::mt19937 random(20261222);
  for (size_t length = 0; length <= 170; ++length) {
    for (size_t at = 0; at <= length; ++at) {  // at == length: none
      Str text;
      for (size_t i = 0; i < length; ++i) {
        text += random() % 6 == 0 ? u' '
                                  : static_cast<char16_t>(u'!' + random() % 94);
      }
      if (at < length) text[at] = others[random() % 5][0];
      Platform& platform = *platforms[random() % platforms.size()];
      Context ctx{platform, host, state};
      state.language = random() % 2 ? Language::kJapanese : Language::kEnglish;
      state.csv_output = random() % 5 == 0;
      Finding f;
      f.kind = kKinds[random() % (sizeof kKinds / sizeof kKinds[0])];
      // Paths of every length too (their kept bytes are copied in blocks).
      const Str file = text.substr(0, random() % (length + 1)) + u".bas";
      f.source_file = file;
      f.line = static_cast<int>(random() % 100000);
      const Str name = text.substr(0, random() % (length + 1));
      const Str word = random() % 2 ? text : name;
      f.procedure_name = random() % 4 == 0 ? StrView() : StrView(name);
      f.word = word;
      f.source_text = text;
      const Lines expected = PlainLines(ctx, f);
      LineEndsCollector with_ends;
      FormatFinding(ctx, f, with_ends);
      ASSERT_EQ(with_ends.lines, expected)
          << "length " << length << " at " << at << " kind " << f.kind;
      Collector one_by_one(/*take_out=*/true);
      FormatFinding(ctx, f, one_by_one);
      ASSERT_EQ(one_by_one.lines, expected)
          << "length " << length << " at " << at << " kind " << f.kind;
    }
  }
}

// Findings with long texts and lines that bring their own CR LF (as the
// result file's buffer takes them): names that do not fit the line's room
// on the stack, ASCII runs around the sixteen and eight units encoded at
// once, CSV rows of long source lines, sources of many parts.
TEST(FindingBytesTest, LongTextsAndLinesWithTheirLineEnds) {
  const std::vector<Str> tokens = {u"x",
                                   u"Dim s As String",
                                   u" ",
                                   Str(7, u'a'),
                                   Str(8, u'b'),
                                   Str(15, u'c'),
                                   Str(16, u'd'),
                                   Str(17, u'e'),
                                   Str(40, u'f'),
                                   u"予定一覧",
                                   u"ｱ",
                                   u"é",
                                   Str(1, char16_t{0xDC00}),
                                   u"\u0080"};
  const auto text = [&](std::mt19937& random, size_t max_tokens) {
    Str t;
    for (size_t n = random() % (max_tokens + 1); n > 0; --n) {
      t += tokens[random() % tokens.size()];
    }
    return t;
  };
  std::vector<std::unique_ptr<Platform>> platforms;
  for (int codepage : {932, 1252}) {
    platforms.push_back(MakeSystemPlatform(codepage));
    ASSERT_NE(platforms.back(), nullptr) << codepage;
  }
  AppState state;
  FakeHost host(state);
  std::mt19937 random(20261221);
  for (int round = 0; round < 3000; ++round) {
    Platform& platform = *platforms[random() % platforms.size()];
    Context ctx{platform, host, state};
    state.language = random() % 2 ? Language::kJapanese : Language::kEnglish;
    state.csv_output = random() % 3 == 0;
    Finding f;
    f.kind = kKinds[random() % (sizeof kKinds / sizeof kKinds[0])];
    f.source_file = u"Module1.bas";
    f.line = static_cast<int>(random() % 100000);
    // Names of up to some hundred characters, sources of up to some
    // thousand.
    const Str procedure = text(random, random() % 4 == 0 ? 40 : 3);
    const Str word = text(random, random() % 4 == 0 ? 40 : 3);
    const Str source = text(random, random() % 4 == 0 ? 200 : 12);
    f.procedure_name = procedure;
    f.word = word;
    f.source_text = source;
    const Lines expected = PlainLines(ctx, f);
    LineEndsCollector out;
    FormatFinding(ctx, f, out);
    ASSERT_EQ(out.lines, expected) << "round " << round << " kind " << f.kind
                                   << " source " << ToUtf8(source);
    EXPECT_GE(out.calls, 1);
  }
}

// The codec encodes runs of ASCII in blocks (the last block of a text
// overlapping what came before it): random texts in code page 932 and a
// one-byte code page give the bytes of their characters encoded one by
// one, and nothing is written past the room of two bytes a character.
TEST(FindingBytesTest, CodecEncodingEqualsTheCharactersOneByOne) {
  const std::vector<Str> tokens = {
      u"a",          u"abc",        Str(7, u'g'),  Str(8, u'h'),
      Str(9, u'i'),  Str(15, u'o'), Str(16, u'p'), Str(17, u'q'),
      Str(33, u'r'), u"\u007f",     u"\u0080",     u"\u00e9",
      u"\u00ff",     u"\u0100",     u"\u20ac",     u"関",
      u"ｱ",          u"\uff80",     u"\uffff",     Str(1, char16_t{0xD800}),
      Str(1, u'\0')};
  for (int codepage : {932, 1252}) {
    std::unique_ptr<Platform> platform = MakeSystemPlatform(codepage);
    ASSERT_NE(platform, nullptr) << codepage;
    const AnsiCodec* codec = platform->Codec();
    ASSERT_NE(codec, nullptr) << codepage;
    std::mt19937 random(codepage);
    for (int round = 0; round < 20000; ++round) {
      Str text;
      for (int k = random() % 7; k > 0; --k) {
        text += tokens[random() % tokens.size()];
      }
      std::string want;
      for (char16_t c : text) codec->EncodeAppend(StrView(&c, 1), &want);
      std::string room(2 * text.size() + 32, '\x5a');
      const size_t n = codec->EncodeTo(text, &room[0]);
      ASSERT_EQ(room.substr(0, n), want)
          << codepage << " round " << round << " " << ToUtf8(text);
      ASSERT_EQ(room.substr(2 * text.size()), std::string(32, '\x5a'))
          << codepage << " round " << round;
      ASSERT_EQ(platform->ToAnsi(text), want) << codepage << " round " << round;
    }
  }
}

// --- a line that fails half way ---------------------------------------------

// A writer that collects lines in its own buffer (as LineWriter does) or
// takes them one by one.
class CollectingWriter : public TextWriter {
 public:
  CollectingWriter(std::string* file, bool in_place)
      : file_(file), in_place_(in_place) {}
  bool WriteLine(StrView) override { return false; }
  bool WriteRawLine(const std::string& bytes) override {
    *(in_place_ ? &buffer_ : file_) += bytes + "\r\n";
    return true;
  }
  std::string* LineBuffer() override { return in_place_ ? &buffer_ : nullptr; }
  bool EndBufferedLine() override {
    buffer_ += "\r\n";
    if (buffer_.size() > 100) Close();  // now and then, as LineWriter does
    return true;
  }
  bool EndBufferedLines() override {
    if (buffer_.size() > 100) Close();
    return true;
  }
  bool Close() override {
    *file_ += buffer_;
    buffer_.clear();
    return true;
  }

 private:
  std::string* file_;
  bool in_place_;
  std::string buffer_;
};

// The system platform, except that encoding "boom" fails.
class FailingPlatform : public MemoryPlatform {
 public:
  FailingPlatform() : system_(MakeSystemPlatform(932)) {}
  void AppendAnsi(StrView text, std::string* out) override {
    if (text == u"boom") throw std::runtime_error("no memory");
    system_->AppendAnsi(text, out);
  }
  const void* AnsiConversionKey() override {
    return system_->AnsiConversionKey();
  }

 private:
  std::unique_ptr<Platform> system_;
};

TEST(FindingBytesTest, ALineThatFailsHalfWayLeavesNoBytes) {
  for (bool in_place : {true, false}) {
    FailingPlatform platform;
    AppState state;
    FakeHost host(state);
    Context ctx{platform, host, state};
    std::string file;
    ResultFile out(std::make_unique<CollectingWriter>(&file, in_place),
                   u"r.ERR");
    Finding f;
    f.kind = kEmptyProcedure;
    f.source_file = u"a.bas";
    f.line = 3;
    f.procedure_name = u"P";
    OutputCheckError(ctx, out, f);
    f.procedure_name = u"boom";  // fails after the label of the first line
    EXPECT_THROW(OutputCheckError(ctx, out, f), std::runtime_error);
    out.WriteRawLine(std::string("record"));
    EXPECT_TRUE(out.Close());
    const std::string first = platform.ToAnsi(
        u"中身無関数  :関数 P は 中身がありません.\r\n"
        u"             a.bas(3) 関数[ P ]\r\n");
    EXPECT_EQ(file, first + "record\r\n") << in_place;
  }
}

// A file that keeps what is written to it and refuses every write from the
// `fail_at`-th on.
class BlockFile : public RawFile {
 public:
  BlockFile(std::string* bytes, int fail_at)
      : bytes_(bytes), fail_at_(fail_at) {}
  long long Read(char*, size_t) override { return -1; }
  bool Write(const char* data, size_t n) override {
    if (writes_++ == fail_at_) failed_ = true;
    if (failed_) return false;
    bytes_->append(data, n);
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string* bytes_;
  int fail_at_;
  int writes_ = 0;
  bool failed_ = false;
};

// Findings written through the result file's own writer, which is told of
// their lines only when it would write a block (the rest of the time they
// just stay in its buffer): the file holds every finding's lines in order.
// When a block cannot be written, the finding whose lines filled it fails,
// and so does every finding after it and the close.
TEST(FindingBytesTest, FindingsReachTheWriterInOrderAndFailuresShow) {
  std::unique_ptr<Platform> platform = MakeSystemPlatform(932);
  ASSERT_NE(platform, nullptr);
  AppState state;
  FakeHost host(state);
  Context ctx{*platform, host, state};
  std::mt19937 random(5);
  for (int fail_at : {-1, 0, 2}) {
    std::string file;
    ResultFile out(
        std::make_unique<LineWriter>(
            std::make_unique<BlockFile>(&file, fail_at), *platform->Codec()),
        u"r.ERR");
    std::string want;
    size_t buffered = 0;  // bytes the writer holds (as long as it succeeds)
    int blocks = 0;       // blocks written
    bool failed = false;
    for (int i = 0; i < 12000; ++i) {
      Finding f;
      f.kind = kKinds[random() % (sizeof kKinds / sizeof kKinds[0])];
      f.source_file = i % 500 < 250 ? u"Module1.bas" : u"Form1.frm";
      f.line = i;
      const Str procedure = u"Proc" + Str(random() % 30, u'p');
      const Str word = random() % 5 == 0 ? Str(u"予定") : Str(u"w");
      const Str source(random() % 200, u'x');
      f.procedure_name = procedure;
      f.word = word;
      f.source_text = source;
      std::string bytes;
      for (const std::string& line : PlainLines(ctx, f)) {
        bytes += line + "\r\n";
      }
      buffered += bytes.size();
      bool this_fails = failed;
      if (!failed && buffered >= LineWriter::kWriteBlock) {
        // The writer writes its whole blocks now (a finding's lines take
        // less than one).
        this_fails = fail_at == blocks;
        ++blocks;
        buffered %= LineWriter::kWriteBlock;
      }
      if (this_fails) {
        EXPECT_THROW(OutputCheckError(ctx, out, f), WriteError) << i;
        failed = true;
      } else {
        OutputCheckError(ctx, out, f);
        want += bytes;
      }
    }
    EXPECT_EQ(out.Close(), !failed) << fail_at;
    EXPECT_EQ(failed, fail_at >= 0) << fail_at;
    if (failed) {
      // What was written before the refused block.
      ASSERT_EQ(file.size(),
                static_cast<size_t>(fail_at) * LineWriter::kWriteBlock)
          << fail_at;
      EXPECT_EQ(file, want.substr(0, file.size())) << fail_at;
    } else {
      EXPECT_TRUE(file == want);
    }
  }
}

// The marks, digits and spaces of the forms are written as ASCII bytes.
TEST(FindingBytesTest, AsciiOfTheFormsIsTheSameInEveryCodePage) {
  const Str marks = u" :()],>-0123456789";
  for (int codepage : kSourceCodePages) {
    std::unique_ptr<Platform> platform = MakeSystemPlatform(codepage);
    ASSERT_NE(platform, nullptr) << codepage;
    EXPECT_EQ(platform->ToAnsi(marks), " :()],>-0123456789") << codepage;
  }
}

}  // namespace
}  // namespace zk
