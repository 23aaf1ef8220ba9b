#include "ui/fixed_folder_win32.h"

#include <shlobj.h>

#include <string>

#include "ui/win32_text_win32.h"

namespace zk {

namespace {

// The folder the open dialog selects at its start; set only while
// BrowseFixedFolder shows the dialog (the callback's data is 0).
const Str* g_initial_selection = nullptr;

// Wine's folder tree selects nothing when the folder (or one of its parents)
// changed since the process last listed it; listing them once beforehand
// keeps the initial selection working. Harmless elsewhere.
void ListFolderAndParents(const Str& folder) {
  for (size_t i = folder.find(u'\\'); i != Str::npos;
       i = folder.find(u'\\', i + 1)) {
    std::string pattern = ToAnsiText(StrView(folder).substr(0, i + 1)) + "*";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
}

}  // namespace

Str FixedFolderDialogTitle(const Str& folder) {
  return u"固定ｴﾗｰﾌｧｲﾙ出力先ﾌｫﾙﾀﾞを選択してください。\r\nｷｬﾝｾﾙ時の設定=\"" +
         folder + u"\"";
}

int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM, LPARAM) {
  if (message == BFFM_INITIALIZED && g_initial_selection != nullptr) {
    Str folder = *g_initial_selection;
    if (!folder.empty()) folder.pop_back();  // the trailing "\"
    std::string ansi = ToAnsiText(folder);
    SendMessageA(window, BFFM_SETSELECTIONA, TRUE,
                 reinterpret_cast<LPARAM>(ansi.c_str()));
  }
  return 0;
}

void BrowseFixedFolder(HWND owner, AppState& state) {
  Str& folder = state.fixed_log_folder;
  std::string title = ToAnsiText(FixedFolderDialogTitle(folder));
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseFolderCallback;
  info.lParam = 0;

  ListFolderAndParents(folder);
  g_initial_selection = &folder;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&info);
  g_initial_selection = nullptr;

  char path[MAX_PATH] = {};
  if (item != nullptr) {
    SHGetPathFromIDListA(item, path);
    CoTaskMemFree(item);
  }
  Str chosen = FromAnsiText(path, strnlen(path, MAX_PATH));
  if (!chosen.empty()) folder = chosen;
  if (!EndsWith(folder, u"\\")) folder += u'\\';
  state.window.fixed_log_tooltip = folder;
}

}  // namespace zk
