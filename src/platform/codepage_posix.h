// The code pages of Windows on Linux: glibc's iconv converters, corrected
// where they differ from Windows' own tables.
#ifndef ZENKARO_PLATFORM_CODEPAGE_POSIX_H_
#define ZENKARO_PLATFORM_CODEPAGE_POSIX_H_

#include <memory>

#include "platform/ansi_codec.h"

namespace zk {

// The source of code page `codepage` as Windows converts it; null when it is
// not one of kSourceCodePages (platform.h). Exits the program with status 2
// when glibc lacks the converter (a broken installation).
std::unique_ptr<AnsiCodecSource> MakeIconvCodePageSource(int codepage);

}  // namespace zk

#endif  // ZENKARO_PLATFORM_CODEPAGE_POSIX_H_
