/*
 * Thin calls into HtmlHelpW; closing needs no window handle, as HH_CLOSE_ALL covers the whole
 * program.
 */
#include "ui/help_win32.h"

#include <htmlhelp.h>

#include "ui/win32_text_win32.h"

namespace zk {

HWND ShowHelp(HWND owner, const Str& help_file) {
  return HtmlHelpW(owner, WidePtr(help_file), HH_DISPLAY_TOPIC, 0);
}

void CloseHelp() { HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0); }

}  // namespace zk
