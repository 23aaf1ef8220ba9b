/*
 * Settles the folder for the fixed log and writes any replacement back into the program state, so
 * a later settings save stores the fallback as well.
 */
#include "settings/fixed_folder.h"

namespace zk {

Str DefaultLogFolder(Platform& platform, const Str& program_folder) {
  Str folder = platform.GetEnv(u"TEMP");
  if (folder.empty()) folder = platform.GetEnv(u"TMP");
  if (folder.empty()) folder = program_folder;
  // "C:\Temp" becomes "C:\Temp\", while "D:\" stays as it is.
  if (!EndsWith(folder, u"\\")) folder += u'\\';
  return folder;
}

void UseFixedFolder(Platform& platform, ProgramState& state,
                    WindowSettings* window) {
  Str& folder = state.fixed_log_folder;
  // Tested for empty first, so the platform is not asked to list an empty name.
  if (folder.empty() || !platform.FolderListsDotEntry(folder)) {
    folder = DefaultLogFolder(platform, state.program_folder);
  }
  window->fixed_log_tooltip = folder;
}

}  // namespace zk
