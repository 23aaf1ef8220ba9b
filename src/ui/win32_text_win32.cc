/*
 * Converts between UTF-16 and the ANSI code page by calling Win32 twice, once to learn the size
 * and once to fill a string of that size.
 */
#include "ui/win32_text_win32.h"

#include <vector>

namespace zk {

std::string ToAnsiText(StrView text) {
  if (text.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  int n = static_cast<int>(text.size());
  int size =
      WideCharToMultiByte(CP_ACP, 0, wide, n, nullptr, 0, nullptr, nullptr);
  // The length n is passed explicitly, so size counts no terminating NUL.
  std::string out(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, n, out.data(), size, nullptr, nullptr);
  return out;
}

Str FromAnsiText(const char* bytes, size_t n) {
  if (n == 0) return Str();
  int len = static_cast<int>(n);
  int size = MultiByteToWideChar(CP_ACP, 0, bytes, len, nullptr, 0);
  std::wstring out(size, L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes, len, out.data(), size);
  return FromWide(out.data(), out.size());
}

Str WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::vector<wchar_t> buffer(n + 1);
  // The copied count replaces the first one, which may be larger than the real text.
  n = GetWindowTextW(hwnd, buffer.data(), n + 1);
  return FromWide(buffer.data(), n);
}

}  // namespace zk
