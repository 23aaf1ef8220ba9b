#include "platform/codepage_posix.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zk {

namespace {

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

// A single byte that Windows maps and glibc does not.
struct SingleByte {
  unsigned char byte;
  char16_t c;
};

// Pairs that Windows maps and glibc does not (user-defined areas, cells the
// standard leaves empty): for each lead byte from lead_first to lead_last,
// each trail byte in `trails`, in byte order, gives the next character from
// first_char on.
struct PairBlock {
  unsigned char lead_first;
  unsigned char lead_last;
  std::vector<ByteRange> trails;
  char16_t first_char;
};

// A character that several pairs decode to, with the pair that Windows
// writes for it where glibc chooses another.
struct PreferredBytes {
  char16_t c;
  unsigned char lead;
  unsigned char trail;
};

// How one code page of Windows is read with glibc. Besides the lists, a
// byte from 0x80 to 0x9F that is no lead byte and that glibc leaves
// undefined is the C1 control of the same value, as on Windows.
struct CodePageInfo {
  int codepage;
  const char* iconv_name;
  std::vector<ByteRange> lead_bytes;  // empty for a single-byte code page
  std::vector<SingleByte> single_bytes;
  std::vector<PairBlock> pair_blocks;
  std::vector<PreferredBytes> preferred;
};

const CodePageInfo* FindCodePage(int codepage) {
  static const std::vector<CodePageInfo> kCodePages = {
      // "CP932", not "SHIFT_JIS", which decodes 81 60 as U+301C.
      {932,
       "CP932",
       {{0x81, 0x9F}, {0xE0, 0xFC}},
       {{0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}},
       {},
       {}},
      {874,
       "CP874",
       {},
       {{0xDB, 0xF8C1},
        {0xDC, 0xF8C2},
        {0xDD, 0xF8C3},
        {0xDE, 0xF8C4},
        {0xFC, 0xF8C5},
        {0xFD, 0xF8C6},
        {0xFE, 0xF8C7},
        {0xFF, 0xF8C8}},
       {},
       {}},
      {936,
       "CP936",
       {{0x81, 0xFE}},
       {{0xFF, 0xF8F5}},
       {{0xAA, 0xAF, {{0xA1, 0xFE}}, 0xE000},
        {0xF8, 0xFE, {{0xA1, 0xFE}}, 0xE234},
        {0xA1, 0xA7, {{0x40, 0x7E}, {0x80, 0xA0}}, 0xE4C6},
        {0xA2,
         0xA2,
         {{0xAB, 0xB0}, {0xE3, 0xE4}, {0xEF, 0xF0}, {0xFD, 0xFE}},
         0xE766},
        {0xA4, 0xA4, {{0xF4, 0xFE}}, 0xE772},
        {0xA5, 0xA5, {{0xF7, 0xFE}}, 0xE77D},
        {0xA6,
         0xA6,
         {{0xB9, 0xC0}, {0xD9, 0xDF}, {0xEC, 0xED}, {0xF3, 0xF3}, {0xF6, 0xFE}},
         0xE785},
        {0xA7, 0xA7, {{0xC2, 0xD0}, {0xF2, 0xFE}}, 0xE7A0},
        {0xA8,
         0xA8,
         {{0x96, 0xA0}, {0xBC, 0xBC}, {0xBF, 0xBF}, {0xC1, 0xC4}, {0xEA, 0xFE}},
         0xE7BC},
        {0xA9,
         0xA9,
         {{0x58, 0x58},
          {0x5B, 0x5B},
          {0x5D, 0x5F},
          {0x89, 0x95},
          {0x97, 0xA3},
          {0xF0, 0xFE}},
         0xE7E2},
        {0xD7, 0xD7, {{0xFA, 0xFE}}, 0xE810},
        {0xFE, 0xFE, {{0x50, 0x7E}, {0x80, 0xA0}}, 0xE815}},
       {}},
      {949,
       "CP949",
       {{0x81, 0xFE}},
       {{0xFF, 0xF8F7}},
       {{0xC9, 0xC9, {{0xA1, 0xFE}}, 0xE000},
        {0xFE, 0xFE, {{0xA1, 0xFE}}, 0xE05E}},
       {}},
      {950,
       "CP950",
       {{0x81, 0xFE}},
       {{0xFF, 0xF8F8}},
       {{0xFA, 0xFE, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0xE000},
        {0x8E, 0xA0, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0xE311},
        {0x81, 0x8D, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0xEEB8}},
       // Box drawing: Windows writes the later of two pairs.
       {{0x2550, 0xF9, 0xF9},
        {0x255E, 0xF9, 0xE9},
        {0x2561, 0xF9, 0xEB},
        {0x256A, 0xF9, 0xEA}}},
      {1250, "CP1250", {}, {}, {}, {}},
      {1251, "CP1251", {}, {}, {}, {}},
      {1252, "CP1252", {}, {}, {}, {}},
      {1253,
       "CP1253",
       {},
       {{0xAA, 0xF8F9}, {0xD2, 0xF8FA}, {0xFF, 0xF8FB}},
       {},
       {}},
      {1254, "CP1254", {}, {}, {}, {}},
      {1256, "CP1256", {}, {}, {}, {}},
      {1257, "CP1257", {}, {{0xA1, 0xF8FC}, {0xA5, 0xF8FD}}, {}, {}},
  };
  for (const CodePageInfo& info : kCodePages) {
    if (info.codepage == codepage) return &info;
  }
  return nullptr;
}

// The character of the pair in one of the blocks; false when none holds it.
bool PairFromBlocks(const std::vector<PairBlock>& blocks, unsigned char lead,
                    unsigned char trail, char16_t* c) {
  for (const PairBlock& block : blocks) {
    if (lead < block.lead_first || lead > block.lead_last) continue;
    int per_lead = 0;
    int index = -1;
    for (const ByteRange& range : block.trails) {
      if (trail >= range.first && trail <= range.last) {
        index = per_lead + (trail - range.first);
      }
      per_lead += range.last - range.first + 1;
    }
    if (index < 0) continue;
    *c = static_cast<char16_t>(block.first_char +
                               (lead - block.lead_first) * per_lead + index);
    return true;
  }
  return false;
}

class IconvCodePageSource : public AnsiCodecSource {
 public:
  explicit IconvCodePageSource(const CodePageInfo& info)
      : info_(info),
        decode_(iconv_open("UTF-16LE", info.iconv_name)),
        encode_(iconv_open(info.iconv_name, "UTF-16LE")) {
    if (decode_ == kNoIconv || encode_ == kNoIconv) {
      std::fprintf(stderr, "zenkaro: the iconv converter %s is missing\n",
                   info.iconv_name);
      std::exit(2);
    }
  }
  ~IconvCodePageSource() override {
    iconv_close(decode_);
    iconv_close(encode_);
  }

  bool IsLeadByte(unsigned char b) override {
    for (const ByteRange& range : info_.lead_bytes) {
      if (b >= range.first && b <= range.last) return true;
    }
    return false;
  }

  bool DecodeOne(const char* bytes, size_t n, char16_t* c) override {
    const unsigned char first = static_cast<unsigned char>(bytes[0]);
    if (n == 1) {
      for (const SingleByte& single : info_.single_bytes) {
        if (single.byte == first) {
          *c = single.c;
          return true;
        }
      }
    } else if (PairFromBlocks(info_.pair_blocks, first,
                              static_cast<unsigned char>(bytes[1]), c)) {
      return true;
    }
    unsigned char out[8];
    size_t produced;
    if (Convert(decode_, bytes, n, out, sizeof out, &produced) &&
        produced == 2) {
      *c = static_cast<char16_t>(out[0] | out[1] << 8);
      return true;
    }
    if (n == 1 && first >= 0x80 && first <= 0x9F) {
      *c = first;  // a C1 control
      return true;
    }
    return false;
  }

  // The 256 pairs in one conversion, each followed by a LF, so that each
  // gives its character and a LF: a conversion costs far more than the
  // characters it converts. A pair that glibc cannot convert stops it, and
  // the conversion goes on after that pair. Should the characters and the
  // LFs not come out in step, the pairs left are asked one by one.
  void DecodePairs(unsigned char lead, char16_t chars[256],
                   bool defined[256]) override {
    constexpr size_t kPairs = 256;
    char in[3 * kPairs];
    for (size_t t = 0; t < kPairs; ++t) {
      in[3 * t] = static_cast<char>(lead);
      in[3 * t + 1] = static_cast<char>(t);
      in[3 * t + 2] = '\n';
    }
    unsigned char out[4 * kPairs];
    // The code pages hold no shift state: after a pair that stopped the
    // conversion, it goes on without being reset.
    iconv(decode_, nullptr, nullptr, nullptr, nullptr);
    size_t t = 0;
    while (t < kPairs) {
      char* in_ptr = in + 3 * t;
      size_t in_left = 3 * (kPairs - t);
      const size_t in_size = in_left;
      char* out_ptr = reinterpret_cast<char*>(out);
      size_t out_left = sizeof out;
      const bool stopped = iconv(decode_, &in_ptr, &in_left, &out_ptr,
                                 &out_left) == static_cast<size_t>(-1);
      const size_t consumed = in_size - in_left;
      const size_t pairs = consumed / 3;
      bool in_step = consumed % 3 == 0 && sizeof out - out_left == 4 * pairs;
      for (size_t k = 0; in_step && k < pairs; ++k) {
        in_step = out[4 * k + 2] == '\n' && out[4 * k + 3] == 0;
      }
      if (!in_step) break;
      for (size_t k = 0; k < pairs; ++k, ++t) {
        chars[t] = static_cast<char16_t>(out[4 * k] | out[4 * k + 1] << 8);
        defined[t] = true;
      }
      if (!stopped) break;
      defined[t++] = false;  // the pair that stopped the conversion
    }
    for (; t < kPairs; ++t) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(t)};
      defined[t] = DecodeOne(pair, 2, &chars[t]);
    }
    // The pairs that Windows maps and glibc does not, as DecodeOne has them.
    for (t = 0; t < kPairs; ++t) {
      if (PairFromBlocks(info_.pair_blocks, lead, static_cast<unsigned char>(t),
                         &chars[t])) {
        defined[t] = true;
      }
    }
  }

  bool EncodeOne(char16_t c, std::string* bytes) override {
    for (const PreferredBytes& preferred : info_.preferred) {
      if (preferred.c == c) {
        bytes->assign({static_cast<char>(preferred.lead),
                       static_cast<char>(preferred.trail)});
        return true;
      }
    }
    const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    unsigned char out[8];
    size_t produced;
    if (!Convert(encode_, in, 2, out, sizeof out, &produced)) return false;
    bytes->assign(reinterpret_cast<const char*>(out), produced);
    return true;
  }

 private:
  static inline const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

  // Converts all n bytes; false unless every byte was used.
  static bool Convert(iconv_t cd, const char* in, size_t n, unsigned char* out,
                      size_t out_size, size_t* produced) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in);
    size_t in_left = n;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t out_left = out_size;
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) ==
            static_cast<size_t>(-1) ||
        in_left != 0) {
      return false;
    }
    *produced = out_size - out_left;
    return true;
  }

  const CodePageInfo& info_;
  iconv_t decode_;
  iconv_t encode_;
};

}  // namespace

std::unique_ptr<AnsiCodecSource> MakeIconvCodePageSource(int codepage) {
  const CodePageInfo* info = FindCodePage(codepage);
  if (info == nullptr) return nullptr;
  return std::make_unique<IconvCodePageSource>(*info);
}

}  // namespace zk
