// Every conversion of a platform's ANSI code page written out as text, so
// that two systems' conversions can be compared whole: the characters of
// every byte and every two-byte start, the bytes and the width of every
// UTF-16 unit.
#ifndef ZENKARO_TESTS_SUPPORT_CODEPAGE_DUMP_H_
#define ZENKARO_TESTS_SUPPORT_CODEPAGE_DUMP_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zk {

// Lines (LF) of the form
//   "81: FFFD"           FromAnsi of the byte 0x81,
//   "81 40: 4E02"        FromAnsi of the bytes 0x81 0x40 (all 65,536 pairs),
//   "4E02: 81 40 w2"     ToAnsi and AnsiWidth of U+4E02 (all 65,536 units).
std::string DescribeCodePage(Platform& platform);

// FNV-1a (64 bits) of the text: a short fingerprint of a description.
uint64_t Fingerprint(const std::string& text);

}  // namespace zk

#endif  // ZENKARO_TESTS_SUPPORT_CODEPAGE_DUMP_H_
