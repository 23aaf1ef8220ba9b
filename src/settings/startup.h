// Start-up, first activation and unload of the main window, as plain steps
// that both programs run.
#ifndef ZENKARO_SETTINGS_STARTUP_H_
#define ZENKARO_SETTINGS_STARTUP_H_

#include "run/context.h"

namespace zk {

// The start-up sequence: program folder and help file, caption, flags,
// LoadSettings, the built-in tables, ParseCommandLine, window placement.
// Returns false when the program must end at once: message 109 or 110 has
// been shown and nothing will be saved.
bool Form_Load(Context& ctx, const Str& command_line);

// The first activation: runs the check when the command line named a project
// (or "!"). Returns true when the window should close afterwards (an
// automatic run without "!").
bool Form_Activate(Context& ctx);

// The unload: SaveSettings (unless "~INI").
void Form_Unload(Context& ctx);

}  // namespace zk

#endif  // ZENKARO_SETTINGS_STARTUP_H_
