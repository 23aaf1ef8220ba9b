// The settings file ZENKARO.INI beside the program: the main window's state
// (position, project name, the 20 switches, the fixed log folder, the recent
// projects) and the three tables the analysis reads.
//
// Layout: sections are separated by empty lines; the line after an empty
// line is the section's title and is never read. Section 0 is a free header,
// section 1 the window state, sections 2 to 4 the user words, the control
// classes with their default property and the ByVal candidates; later
// sections are ignored. Lines starting with ";" are comments. Data lines are
// split at ",", except the window-state lines that carry a path: a line
// starting with a double quote is the project name, and "FixPath=..." and
// "Recent...=..." lines are one field whatever they hold.
#ifndef ZENKARO_SETTINGS_SETTINGS_FILE_H_
#define ZENKARO_SETTINGS_SETTINGS_FILE_H_

#include "model/context.h"
#include "settings/window_settings.h"

namespace zk {

// Sets SettingsFilePath (ProgramFolder + "ZENKARO.INI"), empties the three
// tables and reads the file, applying each recognised line at once in file
// order through the window operations (a changed switch runs its click
// handling; every "FixPath=" line runs UseFixedFolder); the position, the
// recent list and the folder's tooltip go to `window`. A project name or
// recent entry holding a control character or a byte that is no character
// (a damaged file) is passed over. When the file
// cannot be read or holds invalid contents it shows message 109 and returns
// false: the program must end at once without saving.
// `path` names another settings file to read instead (the Linux program's
// --config); SettingsFilePath is then that path.
bool LoadSettings(Context& ctx, WindowSettings& window,
                  const Str& path = Str());

// Rewrites the settings file at unload (unless "~INI"): the window-state
// block of section 1 is replaced, every other line is copied byte for byte.
// A file that ends before its block (no empty line, an empty file, only the
// title of section 1) gets a complete block, and a section 1 when it has
// none, at its end.
// The new file is written beside the old one as SettingsFilePath + "~" and
// renamed over it in one step, so a failure at any point leaves the old file
// or the complete new one, never neither. Never reports; a missing old file
// is not recreated. The position and the recent list come from `window`.
void SaveSettings(Context& ctx, const WindowSettings& window);

}  // namespace zk

#endif  // ZENKARO_SETTINGS_SETTINGS_FILE_H_
