// The program's state: one plain object owned by the entry point and passed by
// reference. The window is a view of it, not its owner.
#ifndef ZENKARO_RUN_STATE_H_
#define ZENKARO_RUN_STATE_H_

#include <array>
#include <memory>
#include <vector>

#include "settings/tables.h"
#include "text/text.h"

namespace zk {

class CandidateIndex;  // analysis/candidate_index.h

// The option snapshot of a run (taken by cmdStart_Click; ModuleVariableCheck
// per project at its "Type=" line).
struct CheckSettings {
  std::array<bool, 13> switches{};  // switch k enables FindingKind k
  int compare_mode = 0;             // 1: case ignored, 0: binary
  bool tag_jump_mode = false;       // physical line numbers
  bool function_list_mode = false;
  bool module_variable_check = false;
};

// The run state, held for the program's lifetime.
struct CheckSession {
  bool cancel_requested = false;
  Str current_source_file;  // member path as the project file names it
  Str project_folder;       // ends in "\"
  bool startup_is_sub_main = false;
  // Entries: name "@" file "<" line ">" declaration text.
  std::vector<Str> module_var_candidates;
  std::vector<Str> public_var_candidates;
  // Kept by the module-variable check beside the two lists above, which stay
  // the data of record (exact whenever no source file is being scanned).
  std::shared_ptr<CandidateIndex> candidate_index;
  bool second_pass = false;
  // Members of the current project whose first-pass analysis failed or that
  // could not be opened: the cross-reference pass skips them silently.
  std::vector<Str> failed_members;
};

// Index of chkExtOption boxes.
enum ExtOption { kExtModuleVariables = 0, kExtSilent = 1, kExtFixedLog = 2,
                 kExtExplorerVerb = 3 };

// What the main window shows, kept as data so that the run, the settings and
// the start-up logic can be exercised without a window. The Win32 window and
// the headless host present it.
struct WindowState {
  std::array<int, 16> chk_option{1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0};
  std::array<int, 4> chk_ext_option{1, 0, 0, 0};
  std::array<bool, 16> chk_option_enabled;
  std::array<bool, 4> chk_ext_option_enabled;
  Str project_name;                 // text of cboVbpFileName
  std::vector<Str> recent_projects;  // list of cboVbpFileName, newest first
  Str vbp_label;                    // lblVBPName
  Str phase_text;                   // lblPhase
  bool running = false;
  Str cancel_caption = u"終 了";
  bool show_button_visible = false;  // cmdShow
  Str result_path;                   // cmdShow.Tag
  std::array<bool, 15> marks_visible{};  // lblErrorMark(1..14); 0 unused
  bool start_pressed = false;  // a click of Start is being handled
  Str fixed_log_tooltip;       // tooltip of chkExtOption(2)
  bool visible = false;        // the main window is on screen
  double top = 0, left = 0;    // twips
  double width = 8085, height = 4950;  // twips, outer size

  WindowState() {
    chk_option_enabled.fill(true);
    chk_ext_option_enabled.fill(true);
  }
};

struct StartupFlags {
  bool first_activation = true;
  bool auto_start = false;
  bool stay_open = false;
  bool skip_settings_save = false;
};

struct ProgramState {
  WindowState window;
  CheckSettings settings;
  CheckSession session;
  AnalysisTables tables;
  StartupFlags flags;
  bool csv_output = false;
  bool plus_marker_enabled = false;
  Str fixed_log_folder;  // empty: the current folder; else ends in "\"
  Str program_folder;    // ends in "\"
  Str help_file;
  Str settings_file_path;
};

// A switch value counts as on when it is not unchecked (2, greyed, is on).
inline bool IsOn(int value) { return value != 0; }

}  // namespace zk

#endif  // ZENKARO_RUN_STATE_H_
