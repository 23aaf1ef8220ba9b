// Text conversions at the Win32 door of the window: the program's UTF-16
// texts to and from wide strings (the same code units) and to and from the
// ANSI code page (for the "A" functions whose bytes are fixed: the registry,
// the file and folder dialogs, the shell). Win32 only.
#ifndef ZENKARO_UI_WIN32_TEXT_WIN32_H_
#define ZENKARO_UI_WIN32_TEXT_WIN32_H_

#include <windows.h>

#include <string>

#include "text/text.h"

namespace zk {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

inline const wchar_t* WidePtr(const Str& s) {
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

inline Str FromWide(const wchar_t* s, size_t n) {
  return Str(reinterpret_cast<const char16_t*>(s), n);
}

inline Str FromWide(const wchar_t* s) {
  return s == nullptr ? Str() : FromWide(s, wcslen(s));
}

// The text in the ANSI code page; a character it cannot hold becomes "?".
std::string ToAnsiText(StrView text);
// Bytes in the ANSI code page (n bytes, NULs included) as UTF-16.
Str FromAnsiText(const char* bytes, size_t n);
inline Str FromAnsiText(const std::string& bytes) {
  return FromAnsiText(bytes.data(), bytes.size());
}

// The window's text (the caption of a control).
Str WindowText(HWND hwnd);

}  // namespace zk

#endif  // ZENKARO_UI_WIN32_TEXT_WIN32_H_
