// Entry point of Zenkaro.exe: the program's state, the platform and the main
// window; the start-up, the window's message loop, the end.
#include <windows.h>
// After <windows.h>, whose types they use:
#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "platform/platform.h"
#include "ui/main_window_win32.h"
#include "ui/win32_text_win32.h"
#include "ui/window_state.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                    PWSTR command_line, int /*show*/) {
  // The folder dialog needs COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                   ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  std::unique_ptr<zk::Platform> platform = zk::MakeSystemPlatform();
  zk::AppState state;
  // Japanese texts cannot be written in any other system code page: the
  // result files and the messages are English there.
  state.language =
      GetACP() == 932 ? zk::Language::kJapanese : zk::Language::kEnglish;
  int status = 2;  // as the command-line program: a message ended it
  {
    zk::MainWindow window(state, *platform, instance);
    if (window.Create()) {
      if (window.Load(zk::FromWide(command_line))) {
        window.Show();
        status = window.RunMessageLoop();
      } else {
        window.set_quit_on_destroy(false);
        window.Destroy();  // message 109 or 110: nothing is saved
      }
    }
  }
  CoUninitialize();
  return status;
}
