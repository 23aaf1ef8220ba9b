// What the settings file keeps of the main window besides the switch values
// and the project name, which go through the window operations (RunHost).
#ifndef ZENKARO_SETTINGS_WINDOW_SETTINGS_H_
#define ZENKARO_SETTINGS_WINDOW_SETTINGS_H_

#include <vector>

#include "text/text.h"

namespace zk {

struct WindowSettings {
  double top = 0, left = 0;          // twips
  std::vector<Str> recent_projects;  // list of cboVbpFileName, newest first
  Str fixed_log_tooltip;             // tooltip of chkExtOption(2)
};

}  // namespace zk

#endif  // ZENKARO_SETTINGS_WINDOW_SETTINGS_H_
