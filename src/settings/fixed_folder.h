// The fixed log folder: the folder that receives ZENKARO.ERR / ZENKARO.CSV
// when the fixed-log box is checked. This is the part without a dialog: the
// folder check, the fallback and the tooltip. The Win32 window adds the
// folder dialog when its window is on screen.
#ifndef ZENKARO_SETTINGS_FIXED_FOLDER_H_
#define ZENKARO_SETTINGS_FIXED_FOLDER_H_

#include "model/state.h"
#include "platform/platform.h"
#include "settings/window_settings.h"

namespace zk {

// The fallback folder: TEMP, else TMP, else the program's folder, with a
// "\" appended unless it already ends in one.
Str DefaultLogFolder(Platform& platform, const Str& program_folder);

// Keeps state.fixed_log_folder usable: an empty folder, or one whose listing
// shows no "." entry (missing, a drive's root, a name without its trailing
// "\"), is replaced by DefaultLogFolder without a message. The tooltip of
// the fixed-log box then shows the folder.
void UseFixedFolder(Platform& platform, ProgramState& state,
                    WindowSettings* window);

}  // namespace zk

#endif  // ZENKARO_SETTINGS_FIXED_FOLDER_H_
