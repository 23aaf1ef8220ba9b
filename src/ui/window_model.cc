/*
 * Turns the run's requests and the user's clicks into changes of the shared WindowState, calling
 * OnWindowStateChanged so that a derived window can present them. The setters for switches and the
 * project name stop when the value is unchanged; otherwise they store it, present it and then run
 * the matching change handler, which applies the interlocks or clears old results.
 */
#include "ui/window_model.h"

#include <algorithm>

#include "settings/fixed_folder.h"

namespace zk {

namespace {
constexpr int kMaxRecent = 8;
}  // namespace

void WindowModel::SetIdleState(bool idle) {
  WindowState& w = state_.window;
  for (auto& e : w.chk_option_enabled) e = idle;
  for (auto& e : w.chk_ext_option_enabled) e = idle;
  w.running = !idle;
  if (idle) {
    w.cancel_caption = kCaptionExit;
  } else {
    w.show_button_visible = false;
    w.cancel_caption = kCaptionStop;
  }
  // Cleared on both transitions, so a stop requested in one run cannot carry over into the next.
  state_.session.cancel_requested = false;
  OnWindowStateChanged();
  if (idle && !IsOn(w.chk_ext_option[kExtSilent])) Beep();
}

void WindowModel::ShowErrorMark(int kind, bool module_check) {
  WindowState& w = state_.window;
  if (kind < 0) {
    w.marks_visible.fill(false);
  } else {
    // Kinds 0..12 map to marks 1..13, and kind 0 with module_check maps to mark 14. The check
    // below must come before the array is indexed, because kind 13 would give 14 as well.
    int mark = module_check ? kind + 14 : kind + 1;
    // Only kinds 0..12, and kind 0 with the module-variable flag, name a mark.
    if ((module_check && kind != 0) || (!module_check && kind > 12)) return;
    if (w.marks_visible[mark]) return;
    w.marks_visible[mark] = true;
  }
  OnWindowStateChanged();
}

void WindowModel::SetProjectLabel(const Str& text) {
  state_.window.vbp_label = text;
  OnWindowStateChanged();
}

void WindowModel::SetPhaseText(const Str& text) {
  state_.window.phase_text = text;
  OnWindowStateChanged();
}

int WindowModel::Option(int index) const {
  return state_.window.chk_option.at(index);
}

int WindowModel::ExtOption(int index) const {
  return state_.window.chk_ext_option.at(index);
}

void WindowModel::SetOption(int index, int value) {
  int& v = state_.window.chk_option.at(index);
  if (v == value) return;
  v = value;
  OnWindowStateChanged();
  chkOption_Click(index);
}

void WindowModel::SetExtOption(int index, int value) {
  int& v = state_.window.chk_ext_option.at(index);
  if (v == value) return;
  v = value;
  OnWindowStateChanged();
  chkExtOption_Click(index);
}

Str WindowModel::ProjectName() const { return state_.window.project_name; }

void WindowModel::SetProjectName(const Str& text) {
  if (state_.window.project_name == text) return;  // no change, no event
  state_.window.project_name = text;
  OnWindowStateChanged();
  cboVbpFileName_Change();
}

void WindowModel::ChooseProjectName(const Str& text) {
  if (state_.window.project_name == text) {
    // SetProjectName returns early on equal text, so the handler is called directly here.
    cboVbpFileName_Change();
  } else {
    SetProjectName(text);
  }
}

void WindowModel::SetResultPath(const Str& path) {
  state_.window.result_path = path;
}

void WindowModel::SetShowButtonVisible(bool visible) {
  state_.window.show_button_visible = visible;
  OnWindowStateChanged();
}

// Moves name to the front without duplicates. A ninth entry pushes out the oldest, and one removal
// is enough because each call adds at most one. The box's text is copied first and set again at
// the end, in case presenting the new list altered it.
void WindowModel::AddRecentProject(const Str& name) {
  WindowState& w = state_.window;
  Str shown = w.project_name;
  auto& list = w.recent_projects;
  auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
  list.insert(list.begin(), name);
  if (static_cast<int>(list.size()) > kMaxRecent) list.pop_back();
  OnWindowStateChanged();
  SetProjectName(shown);
}

void WindowModel::chkOption_Click(int index) {
  WindowState& w = state_.window;
  if (index == 15) {
    bool free = w.chk_option[15] == 0;
    for (int k = 0; k <= 14; ++k) w.chk_option_enabled[k] = free;
    w.chk_ext_option_enabled[kExtModuleVariables] = free;
    // Returning here keeps the rule for switch 13 from enabling it again while switch 15 is on.
    if (!free) {
      OnWindowStateChanged();
      return;
    }
  }
  if (index == 15 || index == 5 || index == 6 || index == 12) {
    // Switch 13 needs 5, 6 or 12. Turning 15 off has just enabled 0..14, so with those three off
    // this disables 13 again.
    w.chk_option_enabled[13] = IsOn(w.chk_option[5]) || IsOn(w.chk_option[6]) ||
                               IsOn(w.chk_option[12]);
  }
  OnWindowStateChanged();
}

void WindowModel::cboVbpFileName_Change() {
  WindowState& w = state_.window;
  // While Start is being handled, a change of the name must leave the marks and phase text alone.
  if (w.start_pressed) return;
  if (w.show_button_visible) {
    w.show_button_visible = false;
    w.phase_text.clear();
  }
  ShowErrorMark(-1, false);
  OnWindowStateChanged();
}

void WindowModel::chkExtOption_Click(int index) {
  if (index != kExtFixedLog) return;
  if (state_.window.chk_ext_option[kExtFixedLog] == 1) {
    OnFixedLogChecked();
  } else {
    state_.window.fixed_log_tooltip.clear();
    OnWindowStateChanged();
  }
}

bool ChooseFixedFolder(Platform& platform, AppState& state) {
  UseFixedFolder(platform, state, &state.window);
  return state.window.visible;
}

void WindowModel::OnFixedLogChecked() {
  if (platform_ == nullptr) return;
  ChooseFixedFolder(*platform_, state_);
  OnWindowStateChanged();
}

}  // namespace zk
