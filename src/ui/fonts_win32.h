// The window's fonts. Win32 only.
#ifndef ZENKARO_UI_FONTS_WIN32_H_
#define ZENKARO_UI_FONTS_WIN32_H_

#include <windows.h>

#include <string>

#include "ui/layout_win32.h"

namespace zk {

// "ＭＳ Ｐゴシック" when the system has it; otherwise the first Japanese
// proportional gothic face present (IPA P Gothic and others that Linux
// desktops and Wine carry), and the named face as the last resort (the font
// mapper then picks a Japanese font by the character set).
std::wstring JapaneseFace();

// The controls' font (9 point), the buttons' bold font (9 point bold) and
// the marks' font (8.25 point italic), Japanese character set, for a screen
// of dpi_y pixels per inch. The caller deletes it.
HFONT CreateWindowFont(FontKind kind, int dpi_y);

}  // namespace zk

#endif  // ZENKARO_UI_FONTS_WIN32_H_
