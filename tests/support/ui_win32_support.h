// Helpers for the tests of the real main window under Wine: a temporary
// program folder with its ZENKARO.INI, a platform whose program lives there,
// a window whose beeps are counted, message pumping with a time limit, and a
// watcher thread that answers the modal dialogs of the test thread.
#ifndef ZENKARO_TESTS_SUPPORT_UI_WIN32_SUPPORT_H_
#define ZENKARO_TESTS_SUPPORT_UI_WIN32_SUPPORT_H_

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/state.h"
#include "platform/platform.h"
#include "ui/main_window_win32.h"

namespace zk {
namespace uitest {

namespace fs = std::filesystem;

// The repository and the build's own files.
fs::path SourceDir();
fs::path ZenkaroExe();
fs::path FakeViewerExe();
fs::path HelpFile();  // empty when the build made no help file

// A fresh folder under TEMP, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  // A fresh folder under `parent` instead of TEMP.
  explicit TempFolder(const fs::path& parent);
  ~TempFolder();
  const fs::path& path() const { return path_; }
  // The folder as the program names it, ending in "\".
  Str internal() const;
  Str File(const std::string& relative) const;  // internal path of a file

 private:
  fs::path path_;
};

// Writes text (UTF-8, lines joined with CR LF) as a CP932 file.
void WriteAnsiFile(const fs::path& path, const std::vector<std::string>& lines);
// Reads a CP932 file into UTF-8 lines (CR LF or LF); empty when missing.
std::vector<std::string> ReadAnsiLines(const fs::path& path);
// The settings file of the program with the window-state block replaced:
// position "top,left", project name line, the 20 switches and the folder.
void WriteSettings(
    const fs::path& folder, const std::string& position,
    const std::string& project,
    const std::string& switches = "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
    const std::string& fix_path = "",
    const std::vector<std::string>& recent = {});
// A project of one module per entry of `modules` (its source lines).
fs::path WriteProject(const fs::path& folder, const std::string& name,
                      const std::vector<std::vector<std::string>>& modules);
Str Internal(const fs::path& path);
// Removes result files (.ERR, .CSV) anywhere under folder.
void RemoveResultFiles(const fs::path& folder);

// The build's platform with the program's file placed in another folder.
class RelocatedPlatform : public Platform {
 public:
  explicit RelocatedPlatform(const Str& program_path);
  std::unique_ptr<TextReader> OpenTextRead(const Str& path) override;
  std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                            WriteMode mode) override;
  std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                              WriteMode mode) override;
  UpdateStatus OpenTextUpdate(const Str& path, std::unique_ptr<TextReader>* old,
                              std::unique_ptr<TextWriter>* out) override;
  void ForgetFolderListings() override;
  bool FileExists(const Str& path) override;
  bool FolderExists(const Str& path) override;
  bool RemoveFile(const Str& path) override;
  bool ReplaceFile(const Str& from, const Str& to) override;
  bool FolderListsDotEntry(const Str& folder) override;
  Str CurrentFolder() override;
  bool SetCurrentFolder(const Str& path) override;
  Str GetEnv(const Str& name) override;
  Str ProgramPath() override { return program_path_; }
  std::string ToAnsi(StrView text) override;
  Str FromAnsi(const std::string& bytes) override;
  int AnsiWidth(char16_t c) override;

 private:
  std::unique_ptr<Platform> inner_;
  Str program_path_;
};

// The main window with its beeps counted (and still sounded).
class CountingWindow : public MainWindow {
 public:
  using MainWindow::MainWindow;
  void Beep() override {
    ++beeps;
    MainWindow::Beep();
  }
  int beeps = 0;
};

// A program started in process: the state, a platform whose program is
// folder\Zenkaro.exe, and the window; Start runs the start-up and shows it.
class Program {
 public:
  explicit Program(const TempFolder& folder);
  // The program's file in another folder (its ZENKARO.INI is read there).
  explicit Program(const fs::path& program_folder);
  ~Program();
  // Create, Load, Show, then pumps until the first activation is done.
  bool Start(const Str& command_line = u"");
  CountingWindow& window() { return *window_; }
  AppState& state() { return state_; }
  HWND hwnd() { return window_->hwnd(); }
  HWND Control(int id) { return window_->Control(id); }
  HWND Option(int index);
  HWND ExtOption(int index);
  HWND Combo();
  HWND ComboEdit();

 private:
  AppState state_;
  RelocatedPlatform platform_;
  std::unique_ptr<CountingWindow> window_;
};

// Processes the thread's messages (as the program's loop does) until done()
// holds or timeout_ms pass; returns done().
bool PumpUntil(HWND dialog_window, const std::function<bool()>& done,
               int timeout_ms = 10000);
void Pump(HWND dialog_window, int ms);

// Text of a control: WM_GETTEXT on the window's own thread, otherwise read
// without sending a message (safe while the window's thread is busy).
Str ControlText(HWND control);
int CheckValue(HWND box);  // BM_GETCHECK: 0, 1 or 2
// A click: BM_CLICK sent (runs the handler before it returns).
void Click(HWND button);
// Types text into an edit control, one WM_CHAR per character.
void Type(HWND edit, const Str& text);
// Sends WM_DROPFILES with a DROPFILES block of the given files to window.
void DropFiles(HWND window, const std::vector<Str>& files);
// The tooltip text of a tool window.
Str TooltipText(HWND tooltip, HWND owner, HWND tool);

// Watches for the next modal dialog (window class "#32770") of the thread
// that creates the watcher and hands it to `act` on the watcher's thread;
// act returns the id of the button to press (posted WM_COMMAND), or 0 to
// keep watching. A dialog still open after the time limit is cancelled, so
// that no test can hang.
class DialogWatcher {
 public:
  explicit DialogWatcher(std::function<int(HWND dialog)> act,
                         int timeout_ms = 15000);
  ~DialogWatcher();
  // Waits until a dialog was answered (or the watcher gave up).
  bool answered() const { return answered_; }

 private:
  void Run(std::function<int(HWND)> act, int timeout_ms);
  DWORD thread_id_;
  std::atomic<bool> answered_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The visible dialog of the given thread, or null.
HWND FindDialog(DWORD thread_id);
// The visible dialog of another process, or null.
HWND FindProcessDialog(DWORD process_id);
// The top-level window of a class that belongs to a process, or null.
HWND FindProcessWindow(DWORD process_id, const wchar_t* class_name);

// A program started as a process of its own; ended (if still running) and
// its handles closed on destruction.
class ChildProcess {
 public:
  // command_line: the whole line, program included.
  explicit ChildProcess(const Str& command_line);
  ~ChildProcess();
  bool started() const { return process_ != nullptr; }
  DWORD id() const { return id_; }
  // Waits for the end; returns the exit code, or -1 on the time limit.
  int Wait(int timeout_ms);

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};
// The text of a message box (its static text 0xFFFF).
Str MessageBoxText(HWND dialog);

// Closes the Notepad windows that show a file named `name`; true when one
// was found within the time limit.
bool CloseNotepadOn(const Str& name, int timeout_ms);

}  // namespace uitest
}  // namespace zk

#endif  // ZENKARO_TESTS_SUPPORT_UI_WIN32_SUPPORT_H_
