#include "ui/startup.h"

#include <exception>

#include "model/messages.h"
#include "model/tables.h"
#include "run/check_run.h"
#include "settings/command_line.h"
#include "settings/settings_file.h"

namespace zk {

namespace {

constexpr double kOutOfSight = 12000;  // twips the window moves up

// The folder of the program's file, ending in "\".
Str ProgramFolderOf(const Str& program_path) {
  Str folder = program_path.substr(0, LastBackslash(program_path));
  if (!EndsWith(folder, u"\\")) folder += u'\\';
  return folder;
}

// Steps from the table building on: any failure is message 110.
bool PrepareTablesAndCommandLine(Context& ctx, WindowState& window,
                                 const Str& command_line,
                                 const ScreenSize& screen) {
  ProgramState& s = ctx.state;
  FillBuiltInTables(&s.tables);
  if (!ParseCommandLine(ctx, command_line)) return false;
  if (!s.flags.auto_start || s.flags.stay_open) {
    KeepFormOnScreen(&window, screen);
  } else {
    window.top -= kOutOfSight;  // Form_Unload moves it back
  }
  return true;
}

}  // namespace

void KeepFormOnScreen(WindowState* w, const ScreenSize& screen) {
  if (w->top + w->height > screen.height) w->top = screen.height - w->height;
  if (w->top < 0) w->top = 0;
  if (w->left + w->width > screen.width) w->left = screen.width - w->width;
  if (w->left < 0) w->left = 0;
}

bool Form_Load(Context& ctx, WindowState& window, const Str& command_line,
               const ScreenSize& screen) {
  ProgramState& s = ctx.state;
  s.program_folder = ProgramFolderOf(ctx.platform.ProgramPath());
  s.help_file = s.program_folder + u"Zenkaro.chm";
  s.flags.first_activation = true;
  s.flags.auto_start = false;
  if (s.flags.no_settings_file) {
    // No settings file at all (the Linux program): the design values, empty
    // tables, and nothing to save to.
    s.settings_file_path.clear();
    s.tables.user_words.clear();
    s.tables.control_defaults.clear();
    s.tables.byval_candidates.clear();
  } else if (!LoadSettings(ctx, window, s.flags.settings_file)) {
    return false;
  }
  bool ok = false;
  try {
    ok = PrepareTablesAndCommandLine(ctx, window, command_line, screen);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) ShowMessage(ctx, 110);
  return ok;
}

bool Form_Activate(Context& ctx) {
  StartupFlags& f = ctx.state.flags;
  if (!f.first_activation) return false;
  f.first_activation = false;
  if (!f.auto_start) return false;
  try {
    cmdStart_Click(ctx);
  } catch (const std::exception&) {
    // A failing run leaves the window as it is; the next step goes on.
  }
  if (f.stay_open) {
    f.stay_open = false;
    f.auto_start = false;
    return false;
  }
  return true;
}

void Form_Unload(Context& ctx, WindowState& window) {
  const ProgramState& s = ctx.state;
  if (s.flags.skip_settings_save) return;
  if (s.flags.auto_start && !s.flags.stay_open) {
    // Undo the move out of sight made at start-up for an automatic run
    // without "!" (with "!" the window was never moved).
    window.visible = false;
    window.top += kOutOfSight;
  }
  SaveSettings(ctx, window);
}

}  // namespace zk
