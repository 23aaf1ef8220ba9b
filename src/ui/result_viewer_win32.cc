/*
 * Opens a result file in another program and does not wait for it. CSV results go to the shell's
 * file association. Other results are opened by a command line built around the text viewer, which
 * is found by asking the shell about a temporary probe file. That viewer is remembered in the
 * ResultViewer object, so the probe is normally made once per object.
 */
#include "ui/result_viewer_win32.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "ui/win32_text_win32.h"

namespace zk {

namespace {

Str EnvironmentValue(const wchar_t* name) {
  wchar_t buffer[32768];
  DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
  // Zero means unset or empty; a value of 32768 or more is the size needed, with no usable text in
  // the buffer.
  if (n == 0 || n >= 32768) return Str();
  return FromWide(buffer, n);
}

Str NotepadCommandLine(const Str& path) {
  return u"Notepad.exe \"" + path + u"\"";
}

// ShellExecuteA "open" on the file; true when the shell started a program.
bool OpenByAssociation(HWND owner, const Str& path) {
  std::string file = ToAnsiText(path);
  HINSTANCE result = ShellExecuteA(owner, "open", file.c_str(), nullptr,
                                   nullptr, SW_SHOWNORMAL);
  // ShellExecute returns a number above 32 on success and an error code otherwise, not a real
  // instance handle.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// FindExecutableA on the probe; empty for "no program".
Str ExecutableFor(const std::string& probe) {
  char buffer[MAX_PATH] = {};
  HINSTANCE result = FindExecutableA(probe.c_str(), nullptr, buffer);
  switch (reinterpret_cast<INT_PTR>(result)) {
    case SE_ERR_FNF:
    case SE_ERR_PNF:
    case ERROR_BAD_FORMAT:
    case SE_ERR_NOASSOC:
      return Str();
    default:
      // Other error codes also arrive here; the zeroed buffer then yields an empty string if
      // nothing was written to it.
      return FromAnsiText(buffer, strnlen(buffer, MAX_PATH));
  }
}

}  // namespace

Str TextViewerProbePath(const Str& temp) {
  Str probe = temp;
  if (!EndsWith(probe, u"\\")) probe += u'\\';
  return probe + u"ZENKARO.TXT";
}

Str FindTextViewer() {
  std::string probe =
      ToAnsiText(TextViewerProbePath(EnvironmentValue(L"TEMP")));
  HANDLE file =
      CreateFileA(probe.c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Str();
  // FindExecutable needs an existing file, so the lookup comes before the deletion. The sharing
  // flags let others open the probe while this handle is held.
  Str viewer = ExecutableFor(probe);
  CloseHandle(file);
  DeleteFileA(probe.c_str());
  return viewer;
}

Str ViewerCommandLine(const Str& viewer, const Str& path) {
  return u"\"" + viewer + u"\" \"" + path + u"\"";
}

bool StartCommandLine(const Str& command_line) {
  std::string ansi = ToAnsiText(command_line);
  // CreateProcess takes a writable command line, so it gets its own copy with a NUL.
  std::vector<char> line(ansi.begin(), ansi.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  // Closing the handles does not end the started program; keeping them would leak two per show.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void ResultViewer::Show(HWND owner, const Str& path, bool csv_output) {
  // A path shorter than 4 characters is compared whole, since size() - 4 would wrap around.
  if (LowerAscii(path.size() >= 4 ? StrView(path).substr(path.size() - 4)
                                  : StrView(path)) == u".csv" ||
      csv_output) {
    if (!OpenByAssociation(owner, path))
      StartCommandLine(NotepadCommandLine(path));
    return;
  }
  if (viewer_program_.empty()) viewer_program_ = FindTextViewer();
  // The fallback is stored too, so a failed lookup is not repeated at the next show.
  if (viewer_program_.empty()) viewer_program_ = u"Notepad.exe";
  if (!StartCommandLine(ViewerCommandLine(viewer_program_, path))) {
    StartCommandLine(NotepadCommandLine(path));
  }
}

}  // namespace zk
