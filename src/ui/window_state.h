// What the main window shows, kept as data so that the start-up, the settings
// and the window logic can be exercised without a window. The Win32 window
// and the headless host present it.
#ifndef ZENKARO_UI_WINDOW_STATE_H_
#define ZENKARO_UI_WINDOW_STATE_H_

#include <array>

#include "model/state.h"
#include "settings/window_settings.h"

namespace zk {

// Captions of the stop button: as laid out at start-up, and after the first
// run ("終了" idle, "中断" running; the first has a space, the others none).
inline constexpr char16_t kCaptionAtStart[] = u"終 了";
inline constexpr char16_t kCaptionExit[] = u"終了";
inline constexpr char16_t kCaptionStop[] = u"中断";

// The settings file's part (position, recent list, fixed-log tooltip) comes
// from WindowSettings.
struct WindowState : WindowSettings {
  std::array<int, 16> chk_option{1, 1, 1, 1, 1, 1, 0, 1,
                                 1, 1, 0, 1, 1, 0, 0, 0};
  std::array<int, 4> chk_ext_option{1, 0, 0, 0};
  std::array<bool, 16> chk_option_enabled;
  std::array<bool, 4> chk_ext_option_enabled;
  Str project_name;  // text of cboVbpFileName
  Str vbp_label;     // lblVBPName
  Str phase_text;    // lblPhase
  bool running = false;
  Str cancel_caption = kCaptionAtStart;
  bool show_button_visible = false;      // cmdShow
  Str result_path;                       // cmdShow.Tag
  std::array<bool, 15> marks_visible{};  // lblErrorMark(1..14); 0 unused
  bool start_pressed = false;            // a click of Start is being handled
  bool visible = false;                  // the main window is on screen
  double width = 8085, height = 4950;    // twips, outer size

  WindowState() {
    chk_option_enabled.fill(true);
    chk_ext_option_enabled.fill(true);
  }
};

// The program's whole state as the entry points own it: what the check run
// needs and what the window shows.
struct AppState : ProgramState {
  WindowState window;
};

}  // namespace zk

#endif  // ZENKARO_UI_WINDOW_STATE_H_
