#include "platform/ansi_codec.h"

#include <cstring>
#include <map>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
// The bits of four UTF-16 units that are set only in units from 0x80 on.
constexpr uint64_t kNonAsciiUnits = 0xFF80FF80FF80FF80ull;

constexpr char16_t kReplacement = 0xFFFD;
constexpr uint16_t kUnset = 0xFFFF;  // no byte sequence decodes to it

#if defined(__SSE2__)
// Widens the sixteen bytes at q to d + (q - p), returns the place in the
// run [p, end) of the first of them with its high bit set, or the run's
// length when there is none.
size_t WidenSixteen(const unsigned char* p, const unsigned char* end,
                    const unsigned char* q, char16_t* d) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  char16_t* const to = d + (q - p);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8),
                   _mm_unpackhi_epi8(bytes, zero));
  const int high = _mm_movemask_epi8(bytes);
  return high != 0 ? static_cast<size_t>(q - p) + __builtin_ctz(high)
                   : static_cast<size_t>(end - p);
}

// The same for eight bytes (the loads of `width` 8) or four (4).
template <int width>
size_t WidenFew(const unsigned char* p, const unsigned char* end,
                const unsigned char* q, char16_t* d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i bytes;
  if (width == 8) {
    bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q));
  } else {
    int32_t four;
    std::memcpy(&four, q, sizeof four);
    bytes = _mm_cvtsi32_si128(four);
  }
  const __m128i units = _mm_unpacklo_epi8(bytes, zero);
  char16_t* const to = d + (q - p);
  if (width == 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), units);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), units);
  }
  const int high = _mm_movemask_epi8(bytes) & ((1 << width) - 1);
  return high != 0 ? static_cast<size_t>(q - p) + __builtin_ctz(high)
                   : static_cast<size_t>(end - p);
}
#endif

// Writes the run of bytes below 0x80 at the start of [p, end) to d as the
// characters of the same values and returns its length. d has room for a
// character per byte of [p, end): the blocks may write past the run there,
// where the characters that follow will be written. Inlined: a line of
// code is a run or a few.
__attribute__((always_inline)) inline size_t WidenAscii(
    const unsigned char* p, const unsigned char* end, char16_t* d) {
  const size_t n = static_cast<size_t>(end - p);
#if defined(__SSE2__)
  // Sixteen bytes at a time, each block widened whole; the run ends at the
  // first byte with its high bit set. The bytes after the last whole block
  // are widened as the last block of the text, which overlaps bytes of the
  // run widened already (they are written again as they are); a text
  // shorter than a block, as two blocks of eight or four that overlap.
  if (n >= 16) {
    const unsigned char* q = p;
    for (; end - q >= 16; q += 16) {
      const size_t run = WidenSixteen(p, end, q, d);
      if (run != n) return run;
    }
    return q == end ? n : WidenSixteen(p, end, end - 16, d);
  }
  if (n >= 8) {
    const size_t run = WidenFew<8>(p, end, p, d);
    return run != n ? run : WidenFew<8>(p, end, end - 8, d);
  }
  if (n >= 4) {
    const size_t run = WidenFew<4>(p, end, p, d);
    return run != n ? run : WidenFew<4>(p, end, end - 4, d);
  }
#endif
  size_t run = 0;
  while (run < n && p[run] < 0x80) {
    d[run] = p[run];
    ++run;
  }
  return run;
}

}  // namespace

void AnsiCodecSource::DecodePairs(unsigned char lead, char16_t chars[256],
                                  bool defined[256]) {
  for (int t = 0; t < 256; ++t) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(t)};
    defined[t] = DecodeOne(pair, 2, &chars[t]);
  }
}

AnsiCodec::AnsiCodec(AnsiCodecSource& source)
    : pair_(65536, kNoPair), encode_(65536, kUnset) {
  BuildDecodeTables(source);
  BuildEncodeTable(source);
}

void AnsiCodec::BuildDecodeTables(AnsiCodecSource& source) {
  bool pair_space = false;  // a pair decodes to U+0020
  bool pair_quote = false;  // a pair decodes to U+0022 or U+0027
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    char16_t c;
    if (source.IsLeadByte(static_cast<unsigned char>(b))) {
      single_[b] = kLead;
      char16_t chars[256];
      bool defined[256];
      source.DecodePairs(static_cast<unsigned char>(b), chars, defined);
      for (int t = 0; t < 256; ++t) {
        if (defined[t] && chars[t] != kNoPair) {
          pair_[b * 256 + t] = chars[t];
          if (chars[t] == u' ') pair_space = true;
          if (chars[t] == u'"' || chars[t] == u'\'') pair_quote = true;
        }
      }
    } else if (source.DecodeOne(&byte, 1, &c) && c != kLead) {
      single_[b] = c;
    } else {
      single_[b] = kReplacement;
    }
  }
  ascii_identity_ = true;
  for (int b = 0; b < 0x80; ++b) {
    if (single_[b] != b) ascii_identity_ = false;
  }
  spaces_stand_alone_ = single_[0x20] == u' ';
  for (int lead = 0; lead < 256; ++lead) {
    if (pair_[lead * 256 + 0x20] != kNoPair) spaces_stand_alone_ = false;
  }
  space_only_from_0x20_ = !pair_space;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x20 && single_[b] == u' ') space_only_from_0x20_ = false;
  }
  quotes_alone_ = !pair_quote;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x22 && b != 0x27 && (single_[b] == u'"' || single_[b] == u'\''))
      quotes_alone_ = false;
  }
}

void AnsiCodec::BuildEncodeTable(AnsiCodecSource& source) {
  // First the sequences in byte order; remember the characters that more
  // than one sequence gives (NEC and IBM extensions of code page 932 repeat
  // some characters) and let the code page choose among them.
  std::vector<char16_t> repeated;
  auto add = [&](char16_t c, uint16_t bytes) {
    if (c == kReplacement) return;
    if (encode_[c] == kUnset) {
      encode_[c] = bytes;
    } else {
      repeated.push_back(c);
    }
  };
  for (int b = 0; b < 256; ++b) {
    if (single_[b] != kLead) add(single_[b], static_cast<uint16_t>(b));
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (single_[lead] != kLead) continue;  // no pair starts with it
    for (int i = lead * 256; i < (lead + 1) * 256; ++i) {
      if (pair_[i] != kNoPair) add(pair_[i], static_cast<uint16_t>(i));
    }
  }
  std::string bytes;
  Str back;
  for (char16_t c : repeated) {
    bytes.clear();
    if (!source.EncodeOne(c, &bytes) || bytes.empty() || bytes.size() > 2) {
      continue;
    }
    Decode(bytes.data(), bytes.size(), &back);
    if (back.size() != 1 || back[0] != c) continue;  // a best fit: keep ours
    const unsigned char* u =
        reinterpret_cast<const unsigned char*>(bytes.data());
    encode_[c] =
        bytes.size() == 1 ? u[0] : static_cast<uint16_t>(u[0] << 8 | u[1]);
  }
  for (uint16_t& e : encode_) {
    if (e == kUnset) e = '?';
  }
}

void AnsiCodec::Decode(const char* bytes, size_t n, Str* out) const {
  out->resize(n);
  out->resize(DecodeTo(bytes, n, &(*out)[0]));
}

size_t AnsiCodec::DecodeTo(const char* bytes, size_t n, char16_t* out) const {
  return DecodeBytes<false>(bytes, n, out, nullptr);
}

size_t AnsiCodec::DecodeStartTo(const char* bytes, size_t n, char16_t* out,
                                size_t* used) const {
  return DecodeBytes<true>(bytes, n, out, used);
}

template <bool kStart>
size_t AnsiCodec::DecodeBytes(const char* bytes, size_t n, char16_t* out,
                              size_t* used) const {
  char16_t* d = out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + n;
  while (p < end) {
    if (*p < 0x80 && ascii_identity_) {
      const size_t run = WidenAscii(p, end, d);
      d += run;
      p += run;
      continue;
    }
    const char16_t c = single_[*p];
    if (c != kLead) {
      *d++ = c;
      ++p;
      continue;
    }
    if (end - p >= 2) {
      const char16_t pc = pair_[p[0] << 8 | p[1]];
      if (pc != kNoPair) {
        *d++ = pc;
        p += 2;
        continue;
      }
    } else if (kStart) {
      break;  // the last byte starts a character: left to the rest
    }
    // A lead byte that nothing completes: the next byte starts afresh.
    *d++ = kReplacement;
    ++p;
  }
  if (kStart) {
    *used =
        static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(bytes));
  }
  return static_cast<size_t>(d - out);
}

void AnsiCodec::EncodeAppend(StrView text, std::string* out) const {
  // A short text (most texts of a result file) goes through a buffer on
  // the stack: one append instead of growing the string and cutting it back.
  constexpr size_t kShortText = 64;
  if (text.size() <= kShortText) {
    char bytes[2 * kShortText];
    out->append(bytes, EncodeTo(text, bytes));
    return;
  }
  const size_t old_size = out->size();
  out->resize(old_size + 2 * text.size());  // room for two bytes each
  out->resize(old_size + EncodeTo(text, &(*out)[old_size]));
}

size_t AnsiCodec::EncodeTo(StrView text, char* out) const {
  // Locals: the stores through `d` could change any member as far as the
  // compiler knows, which would reload them for every character.
  const uint16_t* const table = encode_.data();
  const bool ascii_identity = ascii_identity_;
  const char16_t* const begin = text.data();
  const char16_t* p = begin;
  const char16_t* const end = p + text.size();
  char* d = out;
#if defined(__SSE2__)
  // Runs of characters below 0x80 (most of a line of code): sixteen units
  // at a time while all of them are, then a block of eight, narrowed and
  // stored whole (the unsigned saturation of the pack keeps ASCII units as
  // they are); the bytes a block writes past the run's first other
  // character are written again by what follows, and there is room for
  // them (two bytes for each unit not encoded yet). The last units of a
  // text of eight or more go as its last block of eight when that is all
  // ASCII: the units it shares with what was encoded before are ASCII, one
  // byte each, and written again the same.
  const __m128i high_bits = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  // A bit for each of the eight units of a that is below 0x80.
  const auto ascii_bits = [&](__m128i a) {
    return _mm_movemask_epi8(_mm_packs_epi16(
               _mm_cmpeq_epi16(_mm_and_si128(a, high_bits), zero), zero)) &
           0xFF;
  };
  bool last_block_tried = false;
#endif
  while (p < end) {
#if defined(__SSE2__)
    if (ascii_identity) {
      while (end - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m128i high = _mm_and_si128(_mm_or_si128(a, b), high_bits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
        d += 16;
        p += 16;
      }
      const ptrdiff_t left = end - p;
      if (left >= 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, a));
        const int ascii = ascii_bits(a);
        if (ascii == 0xFF) {
          p += 8;
          d += 8;
          continue;
        }
        const int run = __builtin_ctz(~ascii);  // units before the other one
        p += run;
        d += run;
      } else if (left > 0 && !last_block_tried && end - begin >= 8) {
        last_block_tried = true;
        const __m128i a =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 8));
        if (ascii_bits(a) == 0xFF) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(d - (8 - left)),
                           _mm_packus_epi16(a, a));
          d += left;
          break;
        }
      }
      if (p == end) break;
    }
#else
    if (ascii_identity) {
      // Runs of characters below 0x80 four at a time, with no look-up in
      // the large table (what the code below does one by one).
      uint64_t units;
      while (end - p >= 4) {
        std::memcpy(&units, p, sizeof units);
        if ((units & kNonAsciiUnits) != 0) break;
        for (int k = 0; k < 4; ++k) d[k] = static_cast<char>(p[k]);
        d += 4;
        p += 4;
      }
      if (p == end) break;
    }
#endif
    const char16_t c = *p++;
    if (c < 0x80 && ascii_identity) {
      *d++ = static_cast<char>(c);
      continue;
    }
    const uint16_t e = table[c];
    if (e > 0xFF) *d++ = static_cast<char>(e >> 8);
    *d++ = static_cast<char>(e & 0xFF);
  }
  return static_cast<size_t>(d - out);
}

const AnsiCodec* CachedCodePageCodec(
    int codepage, std::unique_ptr<AnsiCodecSource> (*make_source)(int)) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<const AnsiCodec>> codecs;
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = codecs.find(codepage);
  if (found == codecs.end()) {
    std::unique_ptr<AnsiCodecSource> source = make_source(codepage);
    std::unique_ptr<const AnsiCodec> codec;
    if (source != nullptr) codec = std::make_unique<const AnsiCodec>(*source);
    found = codecs.emplace(codepage, std::move(codec)).first;
  }
  return found->second.get();
}

}  // namespace zk
