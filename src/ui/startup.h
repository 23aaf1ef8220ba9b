// Start-up, first activation and unload of the main window, as plain steps
// that both programs run.
#ifndef ZENKARO_UI_STARTUP_H_
#define ZENKARO_UI_STARTUP_H_

#include "model/context.h"
#include "ui/window_state.h"

namespace zk {

// The screen's size in twips.
struct ScreenSize {
  double width = 0;
  double height = 0;
};

// What the headless programs place the window against: a screen of
// 1920 x 1080 pixels at 15 twips per pixel.
constexpr ScreenSize kHeadlessScreen{28800, 16200};

// The program's version: the caption is "ZENKARO Ver0." + the minor number.
constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 7;

// Moves the window so that it lies inside the screen: its bottom and right
// edges first, then its top and left edges, which win when the screen is
// smaller than the window.
void KeepFormOnScreen(WindowState* window, const ScreenSize& screen);

// The start-up sequence: program folder and help file, flags, LoadSettings
// (of StartupFlags::settings_file when set; none with no_settings_file),
// the built-in tables, ParseCommandLine, window placement. Returns false
// when the program must end at once: message 109 or 110 has been shown and
// nothing will be saved. The caption and the NG marks are the window's own.
bool Form_Load(Context& ctx, WindowState& window, const Str& command_line,
               const ScreenSize& screen = kHeadlessScreen);

// The first activation: runs the check when the command line named a project
// (or "!"). Returns true when the window should close afterwards (an
// automatic run without "!").
bool Form_Activate(Context& ctx);

// The unload: SaveSettings (unless "~INI"); after an automatic run without
// "!" the window first moves back to where the settings put it.
void Form_Unload(Context& ctx, WindowState& window);

}  // namespace zk

#endif  // ZENKARO_UI_STARTUP_H_
