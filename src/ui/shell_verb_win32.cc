/*
 * Adds and removes a "Zenkaro" entry in the Explorer context menu of two Visual Basic file types.
 * Both directions walk the same type list and reach the registry through a small key wrapper that
 * closes its handle on destruction. Registry failures are not reported to the caller.
 */
#include "ui/shell_verb_win32.h"

#include <windows.h>

#include <string>

#include "ui/win32_text_win32.h"

namespace zk {

namespace {

constexpr const char* kFileTypes[] = {"VisualBasic.Project",
                                      "VisualBasic.ProjectGroup"};

// A key of HKEY_CLASSES_ROOT opened (or created) for writing; closed when
// it goes out of scope. Invalid when the key could not be opened.
class ClassesKey {
 public:
  explicit ClassesKey(const std::string& path) {
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
      // A null key turns the later calls on this object into no-ops.
      key_ = nullptr;
    }
  }
  ~ClassesKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  ClassesKey(const ClassesKey&) = delete;
  ClassesKey& operator=(const ClassesKey&) = delete;

  // Sets the default (unnamed) value; the size counts the terminating NUL.
  void SetDefault(const std::string& text) {
    if (key_ == nullptr) return;
    RegSetValueExA(key_, nullptr, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }
  void DeleteSubkey(const char* name) {
    if (key_ != nullptr) RegDeleteKeyA(key_, name);
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

Str ShellVerbCommand(const Str& program_path) {
  size_t name_start = program_path.rfind(u'\\');
  name_start = name_start == Str::npos ? 0 : name_start + 1;
  size_t dot = program_path.rfind(u'.');
  Str without_extension = program_path;
  // The dot counts only inside the file name: "C:\Z\app.exe" becomes "C:\Z\app", while in
  // "C:\my.dir\app" the dot at 5 lies before the name at 10 and the path stays whole.
  if (dot != Str::npos && dot >= name_start) without_extension.resize(dot);
  return u"\"" + without_extension + u"\" /! \"%l\"";
}

void RegisterShellVerb(const Str& command) {
  std::string ansi = ToAnsiText(command);
  for (const char* type : kFileTypes) {
    std::string verb = std::string(type) + "\\shell\\Zenkaro";
    { ClassesKey key(verb); }
    // The temporary lives until the end of the statement, so the key is still open while its value
    // is written.
    ClassesKey(verb + "\\command").SetDefault(ansi);
  }
}

void UnregisterShellVerb() {
  for (const char* type : kFileTypes) {
    std::string shell = std::string(type) + "\\shell";
    // The "command" key goes first because RegDeleteKey refuses a key that still has subkeys. This
    // temporary has closed its handle before the next statement deletes the parent.
    ClassesKey(shell + "\\Zenkaro").DeleteSubkey("command");
    ClassesKey(shell).DeleteSubkey("Zenkaro");
  }
}

}  // namespace zk
