/*
 * Writes out a platform's conversions through two small hex helpers, and hashes such a text so
 * that a whole table can be compared by one number.
 */
#include "support/codepage_dump.h"

#include <cstdio>

namespace zk {

namespace {

void AppendHex(unsigned value, int digits, std::string* out) {
  // Holds seven digits and the terminating zero; the callers ask for two or four.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  out->append(buf);
}

void AppendUnits(const Str& text, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) out->push_back(' ');
    AppendHex(text[i], 4, out);
  }
}

}  // namespace

std::string DescribeCodePage(Platform& platform) {
  std::string out;
  out.reserve(size_t{4} << 20);
  for (unsigned b = 0; b < 256; ++b) {
    AppendHex(b, 2, &out);
    out.append(": ");
    AppendUnits(platform.FromAnsi(std::string(1, static_cast<char>(b))), &out);
    out.push_back('\n');
  }
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned t = 0; t < 256; ++t) {
      AppendHex(b, 2, &out);
      out.push_back(' ');
      AppendHex(t, 2, &out);
      out.append(": ");
      const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
      // The length is passed along so that zero bytes are kept.
      AppendUnits(platform.FromAnsi(std::string(pair, 2)), &out);
      out.push_back('\n');
    }
  }
  // The counter is wider than char16_t, which would wrap before reaching 0x10000.
  for (unsigned c = 0; c < 0x10000; ++c) {
    AppendHex(c, 4, &out);
    out.push_back(':');
    const char16_t unit = static_cast<char16_t>(c);
    // Read as unsigned char, since a negative char would print as FFFFFF81 instead of 81.
    for (unsigned char byte : platform.ToAnsi(StrView(&unit, 1))) {
      out.push_back(' ');
      AppendHex(byte, 2, &out);
    }
    out.append(" w");
    out.push_back(static_cast<char>('0' + platform.AnsiWidth(unit)));
    out.push_back('\n');
  }
  return out;
}

uint64_t Fingerprint(const std::string& text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace zk
