/*
 * Lets window tests run the program either inside the test process or as a child process. A test
 * fills a TempFolder with settings and project files in the ANSI code page, then starts a Program
 * on it or a ChildProcess. Input reaches the controls as window messages, and PumpUntil runs the
 * message loop on the test's thread until a condition holds. A modal dialog blocks that thread, so
 * a DialogWatcher has to be running beforehand to answer it from a second thread.
 */
#include "support/ui_win32_support.h"

#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "ui/resource.h"
#include "ui/win32_text_win32.h"

namespace zk {
namespace uitest {

namespace {

std::string Utf8ToAnsi(const std::string& utf8) {
  return ToAnsiText(FromUtf8(utf8));
}

// Shared by all TempFolders of the process; being atomic, it gives two threads different numbers.
std::atomic<int> g_folder_serial{0};

}  // namespace

// The tests are built on Linux and run under Wine, where the build's files
// are reachable through drive Z:.
fs::path BuildHostPath(const std::string& posix) {
  // "/home/a/x.exe" becomes "Z:\home\a\x.exe". The path must be absolute: without the leading
  // slash, the result would depend on the current folder of drive Z:.
  std::string dir = "Z:" + posix;
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
  return fs::path(dir);
}

fs::path SourceDir() { return BuildHostPath(ZENKARO_SOURCE_DIR); }
fs::path ZenkaroExe() { return BuildHostPath(ZENKARO_EXE); }
fs::path FakeViewerExe() { return BuildHostPath(ZENKARO_FAKE_VIEWER); }
fs::path HelpFile() {
  fs::path help = BuildHostPath(ZENKARO_HELP_FILE);
  // An empty path tells the caller that there is no help file to test with.
  return fs::exists(help) ? help : fs::path();
}

// --- files ----------------------------------------------------------------

TempFolder::TempFolder()
    : TempFolder([] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        return fs::path(temp);
      }()) {}

TempFolder::TempFolder(const fs::path& parent) {
  std::wstring name = L"zk_ui_" + std::to_wstring(GetCurrentProcessId()) +
                      L"_" + std::to_wstring(g_folder_serial++);
  path_ = parent / name;
  // Process ids are reused, so a folder of this name may remain from an earlier run; it is cleared
  // so that the test starts empty.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code, a file that is still open leaves the folder behind instead of throwing out
  // of a destructor, which would end the process.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Str TempFolder::internal() const { return Internal(path_) + u"\\"; }

// Relative is appended as it stands, without turning "/" into "\", so a subfolder has to be
// written with a backslash.
Str TempFolder::File(const std::string& relative) const {
  return internal() + FromUtf8(relative);
}

// "C:/a/b/" becomes "C:\a\b", while "C:\" keeps its backslash because trimming stops at three
// characters.
Str Internal(const fs::path& path) {
  Str text = FromWide(path.wstring().c_str());
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  while (text.size() > 3 && text.back() == u'\\') text.pop_back();
  return text;
}

void RemoveResultFiles(const fs::path& folder) {
  // Matches are collected first and removed afterwards, since deleting entries during the walk
  // would change the folder under the iterator.
  std::vector<fs::path> results;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    Str ext = UpperAscii(FromWide(entry.path().extension().wstring().c_str()));
    if (ext == u".ERR" || ext == u".CSV") results.push_back(entry.path());
  }
  for (const fs::path& result : results) fs::remove(result);
}

void WriteAnsiFile(const fs::path& path,
                   const std::vector<std::string>& lines) {
  // Binary mode keeps the "\r\n" written below as it is; text mode would expand its "\n" and leave
  // "\r\r\n".
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << Utf8ToAnsi(line) << "\r\n";
}

std::vector<std::string> ReadAnsiLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  // Splits at LF and drops one CR before it. A final line without a line end is still returned, a
  // closing CR LF adds no empty line, and a file that cannot be opened gives an empty list.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(ToUtf8(FromAnsiText(line)));
  }
  return lines;
}

void WriteSettings(const fs::path& folder, const std::string& position,
                   const std::string& project, const std::string& switches,
                   const std::string& fix_path,
                   const std::vector<std::string>& recent) {
  std::vector<std::string> lines = {"; ZENKARO.INI for a window test",
                                    "",
                                    "[WINDOW]",
                                    position,
                                    "\"" + project + "\"",
                                    switches,
                                    "FixPath=" + fix_path};
  // Writes at least seven entries: two recent files give Recent1 and Recent2 with values and
  // Recent3 to Recent7 empty, while nine files give nine lines.
  for (size_t i = 0; i < std::max<size_t>(7, recent.size()); ++i) {
    lines.push_back("Recent" + std::to_string(i + 1) + "=" +
                    (i < recent.size() ? recent[i] : ""));
  }
  for (const char* line :
       {"", "[USERWORD]", "0,DoEvents,DoEventsを呼んでいます", "", "[CONTROL]",
        "TextBox,Text", "Label,Caption", "CheckBox,Value", "", "[BYVAL]",
        "Long,&", "Integer,%", "String,$"}) {
    lines.push_back(line);
  }
  WriteAnsiFile(folder / "ZENKARO.INI", lines);
}

// Two modules give Module1.bas and Module2.bas, each starting with its VB_Name line, and a project
// file that lists both. The name serves as project name and file name alike, and the project
// file's path is returned.
fs::path WriteProject(const fs::path& folder, const std::string& name,
                      const std::vector<std::vector<std::string>>& modules) {
  fs::create_directories(folder);
  std::vector<std::string> vbp = {"Type=Exe"};
  for (size_t i = 0; i < modules.size(); ++i) {
    std::string module = "Module" + std::to_string(i + 1);
    vbp.push_back("Module=" + module + "; " + module + ".bas");
    std::vector<std::string> source = {"Attribute VB_Name = \"" + module +
                                       "\""};
    source.insert(source.end(), modules[i].begin(), modules[i].end());
    WriteAnsiFile(folder / (module + ".bas"), source);
  }
  vbp.push_back("Startup=\"Sub Main\"");
  vbp.push_back("Name=\"" + name + "\"");
  fs::path project = folder / (name + ".vbp");
  WriteAnsiFile(project, vbp);
  return project;
}

// --- the platform
// -------------------------------------------------------------

RelocatedPlatform::RelocatedPlatform(const Str& program_path)
    : inner_(MakeSystemPlatform()), program_path_(program_path) {}
std::unique_ptr<TextReader> RelocatedPlatform::OpenTextRead(const Str& path) {
  return inner_->OpenTextRead(path);
}
std::unique_ptr<TextWriter> RelocatedPlatform::OpenTextWrite(const Str& path,
                                                             WriteMode mode) {
  return inner_->OpenTextWrite(path, mode);
}
std::unique_ptr<TextWriter> RelocatedPlatform::OpenTextReplace(const Str& path,
                                                               WriteMode mode) {
  return inner_->OpenTextReplace(path, mode);
}
UpdateStatus RelocatedPlatform::OpenTextUpdate(
    const Str& path, std::unique_ptr<TextReader>* old,
    std::unique_ptr<TextWriter>* out) {
  return inner_->OpenTextUpdate(path, old, out);
}
void RelocatedPlatform::ForgetFolderListings() {
  inner_->ForgetFolderListings();
}
bool RelocatedPlatform::FileExists(const Str& path) {
  return inner_->FileExists(path);
}
bool RelocatedPlatform::FolderExists(const Str& path) {
  return inner_->FolderExists(path);
}
bool RelocatedPlatform::RemoveFile(const Str& path) {
  return inner_->RemoveFile(path);
}
bool RelocatedPlatform::ReplaceFile(const Str& from, const Str& to) {
  return inner_->ReplaceFile(from, to);
}
bool RelocatedPlatform::FolderListsDotEntry(const Str& folder) {
  return inner_->FolderListsDotEntry(folder);
}
Str RelocatedPlatform::CurrentFolder() { return inner_->CurrentFolder(); }
bool RelocatedPlatform::SetCurrentFolder(const Str& path) {
  return inner_->SetCurrentFolder(path);
}
Str RelocatedPlatform::GetEnv(const Str& name) { return inner_->GetEnv(name); }
std::string RelocatedPlatform::ToAnsi(StrView text) {
  return inner_->ToAnsi(text);
}
Str RelocatedPlatform::FromAnsi(const std::string& bytes) {
  return inner_->FromAnsi(bytes);
}
int RelocatedPlatform::AnsiWidth(char16_t c) { return inner_->AnsiWidth(c); }

// --- the program in process
// -----------------------------------------------------

Program::Program(const TempFolder& folder) : Program(folder.path()) {}

// The path names an executable in the given folder, but no such file is created here; it is just
// what platform_ is told.
Program::Program(const fs::path& program_folder)
    : platform_(Internal(program_folder) + u"\\Zenkaro.exe") {
  // Runs once per process, on the thread that makes the first Program. A COM apartment belongs to
  // its thread, so later Programs belong on that same thread.
  static bool initialised = [] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                     ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)initialised;
  window_ = std::make_unique<CountingWindow>(state_, platform_,
                                             GetModuleHandleW(nullptr));
  window_->set_quit_on_destroy(false);
}

Program::~Program() {
  // The window goes first, while the CountingWindow object still exists to handle the messages
  // that destruction brings.
  window_->Destroy();
  window_.reset();
}

// The steps depend on each other, and the first that fails ends the start with false, as does an
// activation that does not come in time. A window that closes itself meanwhile also ends the wait
// with true, so check closed() if that matters.
bool Program::Start(const Str& command_line) {
  if (!window_->Create()) return false;
  if (!window_->Load(command_line)) return false;
  window_->Show();
  // The first activation is posted; it has run once it cleared the flag.
  return PumpUntil(window_->hwnd(), [this] {
    return !state_.flags.first_activation || window_->closed();
  });
}

HWND Program::Option(int index) { return Control(IDC_CHK_OPTION_BASE + index); }
HWND Program::ExtOption(int index) {
  return Control(IDC_CHK_EXT_OPTION_BASE + index);
}
HWND Program::Combo() { return Control(IDC_CBO_VBP_FILE_NAME); }
// The edit is a child window that the combo box creates itself, so it is found by class and not by
// a resource id.
HWND Program::ComboEdit() {
  return FindWindowExW(Combo(), nullptr, L"Edit", nullptr);
}

// --- driving the window ------------------------------------------------------

bool PumpUntil(HWND dialog_window, const std::function<bool()>& done,
               int timeout_ms) {
  auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    // The deadline is looked at between rounds, not while the queue is being drained, and the
    // condition gets one last chance after it has passed.
    if (std::chrono::steady_clock::now() > end) return done();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // As the program's own loop does.
      if (MainWindow::HandleDialogKeys(dialog_window, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) break;
    // Sleeps until a message arrives, but for 10 ms at most, because the condition may depend on
    // another thread or process that sends no message here.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// The condition is never true, so this keeps handling messages for the full time; the result says
// nothing and is dropped.
void Pump(HWND dialog_window, int ms) {
  PumpUntil(
      dialog_window, [] { return false; }, ms);
}

Str ControlText(HWND control) {
  if (GetWindowThreadProcessId(control, nullptr) == GetCurrentThreadId()) {
    return WindowText(control);  // a combo box keeps its text in its edit
  }
  // For a control of another thread or process, this reads the stored text without sending a
  // message, so a busy or blocked owner cannot hang the caller. Text beyond 1023 characters is cut
  // off.
  wchar_t buffer[1024];
  int n = InternalGetWindowText(control, buffer, 1024);
  return FromWide(buffer, n);
}

int CheckValue(HWND box) {
  switch (SendMessageW(box, BM_GETCHECK, 0, 0)) {
    case BST_CHECKED:
      return 1;
    case BST_INDETERMINATE:
      return 2;
    default:
      return 0;
  }
}

// The message is sent, so the call returns after the click has been handled. If the click opens a
// modal dialog, a DialogWatcher must already exist.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// Characters go straight to the edit and bypass the queue, so there are no key-down messages and
// HandleDialogKeys does not see them.
void Type(HWND edit, const Str& text) {
  for (char16_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
}

void DropFiles(HWND window, const std::vector<Str>& files) {
  std::wstring list;
  for (const Str& file : files) {
    list += WidePtr(file);
    list += L'\0';
  }
  // Each name ends in a null and one more null ends the list: "A" and "B" are laid out as A, 0, B,
  // 0, 0.
  list += L'\0';
  size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  // GHND gives a movable block filled with zeros, so the drop point and the other header fields
  // not set below are zero.
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
         list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  // The receiver releases the block (DragFinish).
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

Str TooltipText(HWND tooltip, HWND owner, HWND tool) {
  wchar_t buffer[1024] = {};
  TTTOOLINFOW info = {};
  // The size of the structure without its last field is also accepted by common controls before
  // version 6, which refuse the full size.
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = owner;
  // The tool is looked up by owner and id, and the id is the control's own window handle. If
  // nothing matches, the zeroed buffer gives an empty text.
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = buffer;
  SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
  return FromWide(buffer);
}

// --- dialogs
// ----------------------------------------------------------------------

namespace {

struct DialogSearch {
  DWORD thread_id;
  HWND found;
};

BOOL CALLBACK NoteDialog(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  wchar_t name[32];
  // "#32770" is the system's window class for dialogs, message boxes included. Returning TRUE goes
  // on to the next window, FALSE ends the search at the first match.
  if (GetClassNameW(hwnd, name, 32) == 0 || wcscmp(name, L"#32770") != 0) {
    return TRUE;
  }
  if (GetWindowThreadProcessId(hwnd, nullptr) != search->thread_id ||
      !IsWindowVisible(hwnd)) {
    return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

}  // namespace

HWND FindDialog(DWORD thread_id) {
  DialogSearch search = {thread_id, nullptr};
  EnumWindows(NoteDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

namespace {

struct ProcessSearch {
  DWORD process_id;
  const wchar_t* class_name;
  HWND found;
};

BOOL CALLBACK NoteProcessWindow(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<ProcessSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  wchar_t name[64];
  if (process != search->process_id || GetClassNameW(hwnd, name, 64) == 0 ||
      wcscmp(name, search->class_name) != 0 || !IsWindowVisible(hwnd)) {
    return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD process_id, const wchar_t* class_name) {
  ProcessSearch search = {process_id, class_name, nullptr};
  EnumWindows(NoteProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindProcessDialog(DWORD process_id) {
  return FindProcessWindow(process_id, L"#32770");
}

ChildProcess::ChildProcess(const Str& command_line) {
  // CreateProcessW may write into the command line, so it gets a modifiable copy.
  std::wstring line(WidePtr(command_line));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    // A failed start leaves process_ alone; Wait and the destructor take a null handle to mean
    // that nothing was started.
    return;
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
  if (process_ == nullptr) return;
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    // TerminateProcess returns before the process is gone, so up to five seconds are allowed for
    // it to end and let go of its files.
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

// Returns -1 for a process that did not start or is still running at the timeout; an exit code of
// 0xFFFFFFFF looks the same.
int ChildProcess::Wait(int timeout_ms) {
  if (process_ == nullptr) return -1;
  if (WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return static_cast<int>(code);
}

Str MessageBoxText(HWND dialog) {
  HWND text = GetDlgItem(dialog, 0xFFFF);
  return text == nullptr ? Str() : ControlText(text);
}

// The thread id is taken here, on the constructing thread, because that is the one whose dialogs
// are watched; inside Run it would be the watcher's own.
DialogWatcher::DialogWatcher(std::function<int(HWND)> act, int timeout_ms)
    : thread_id_(GetCurrentThreadId()) {
  thread_ = std::thread([this, act, timeout_ms] { Run(act, timeout_ms); });
}

DialogWatcher::~DialogWatcher() {
  // The flag is read once per round, so the join waits for a running act call and the 20 ms sleep
  // at most.
  stop_ = true;
  thread_.join();
}

void DialogWatcher::Run(std::function<int(HWND)> act, int timeout_ms) {
  auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!stop_ && !answered_) {
    HWND dialog = FindDialog(thread_id_);
    if (dialog != nullptr) {
      if (std::chrono::steady_clock::now() > end) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // never hang
        return;
      }
      // This runs on the watcher's thread while the dialog is open. A result of 0 means "not yet"
      // and leads to another call next round; another value is the id of the button to press,
      // after which the watcher ends.
      int button = act(dialog);
      if (button != 0) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
        answered_ = true;
        return;
      }
    } else if (std::chrono::steady_clock::now() > end) {
      return;
    }
    Sleep(20);
  }
}

bool CloseNotepadOn(const Str& name, int timeout_ms) {
  // The callback passed to EnumWindows cannot capture anything, so the name and the result travel
  // through this structure.
  struct Search {
    Str name;
    bool found;
  } search = {name, false};
  DWORD end = GetTickCount() + timeout_ms;
  while (!search.found && GetTickCount() < end) {
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          wchar_t cls[32];
          if (GetClassNameW(hwnd, cls, 32) == 0 || wcscmp(cls, L"Notepad")) {
            return TRUE;
          }
          if (Contains(ControlText(hwnd), s->name)) {
            s->found = true;
            // Posted, so nothing waits for the window to go: true means that a matching window was
            // asked to close. The enumeration goes on, so other matches in the same pass are asked
            // too.
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    Sleep(50);
  }
  return search.found;
}

}  // namespace uitest
}  // namespace zk
