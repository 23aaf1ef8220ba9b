/*
 * Obtains a project file's name from the common Open dialog or from files dropped by the user. For
 * the dialog, the current text is packed into an ANSI buffer, GetOpenFileNameA overwrites it in
 * place, and the padding is stripped from the result. A drop is read as a wide path and sorted by
 * its extension. No state is kept between calls.
 */
#include "ui/project_entry_win32.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "text/like.h"
#include "ui/win32_text_win32.h"

namespace zk {

namespace {

constexpr size_t kFileChars = 254;  // nMaxFile 255 with the terminator
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                             OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;  // 0x180C

// "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.VBP/*.VBG)" NUL "*.VBP;*.VBG" NUL NUL, in the ANSI code page.
std::string ProjectFilter() {
  std::string filter = ToAnsiText(u"ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.VBP/*.VBG)");
  filter += '\0';
  filter += "*.VBP;*.VBG";
  filter += '\0';
  return filter;  // c_str() adds the final NUL
}

}  // namespace

std::string ProjectFileBuffer(const Str& text) {
  Str chars;
  if (text.size() >= kFileChars) {
    chars = text.substr(0, kFileChars);
  } else {
    // For "a.vbp" this gives 5 characters, the NUL and 248 spaces, 254 in all.
    chars = text + u'\0';
    chars.resize(kFileChars, u' ');
  }
  std::string buffer = ToAnsiText(chars);
  buffer += '\0';
  // Double-byte characters can make the ANSI text longer than 254 bytes, so the buffer is only
  // ever grown here, never cut. It therefore holds at least the 255 bytes that nMaxFile announces.
  if (buffer.size() < kFileChars + 1) buffer.resize(kFileChars + 1, '\0');
  return buffer;
}

Str ProjectFileFromBuffer(const std::string& buffer) {
  Str text = Trim(FromAnsiText(buffer));
  size_t nul = text.find(u'\0');
  if (nul != Str::npos) text.resize(nul);
  return text;
}

bool ChooseProjectFile(HWND owner, HINSTANCE instance, const Str& current,
                       Str* chosen) {
  std::string filter = ProjectFilter();
  std::string title = ToAnsiText(u"VBﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙの指定");
  std::string file = ProjectFileBuffer(current);
  OPENFILENAMEA ofn = {};
  // The size without the fields added in Windows 2000, for this build's
  // architecture (76 bytes on 32-bit Windows, 136 on 64-bit).
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  ofn.hwndOwner = owner;
  ofn.hInstance = instance;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = kFileChars + 1;
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = kOpenFlags;
  if (!GetOpenFileNameA(&ofn)) return false;
  file.pop_back();  // the terminator added by ProjectFileBuffer
  *chosen = ProjectFileFromBuffer(file);
  return true;
}

bool IsProjectFileName(const Str& path) {
  // Upper-casing first makes "a.vbp" match; "a.vbproj" does not, because the pattern ends after
  // one P or G.
  return Like(UpperAscii(path), u"*.VB[PG]");
}

DropKind FirstDroppedFile(HDROP drop, Str* path) {
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) {
    return DropKind::kNoFile;
  }
  UINT n = DragQueryFileW(drop, 0, nullptr, 0);
  // The length from the first query leaves out the terminating NUL, hence the extra element.
  std::vector<wchar_t> buffer(n + 1);
  n = DragQueryFileW(drop, 0, buffer.data(), n + 1);
  Str file = FromWide(buffer.data(), n);
  if (file.empty()) return DropKind::kNoFile;
  if (!IsProjectFileName(file)) return DropKind::kOtherFile;
  *path = file;
  return DropKind::kProjectFile;
}

}  // namespace zk
