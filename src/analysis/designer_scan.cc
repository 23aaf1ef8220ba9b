#include "analysis/designer_scan.h"

#include <algorithm>

#include "analysis/report.h"
#include "model/finding.h"
#include "text/fields.h"
#include "text/text.h"

namespace zk {
namespace {

// Classes whose ClipControls property exists, compared exactly.
bool IsContainerClass(const Str& cls) {
  return cls == u"Form" || cls == u"UserDocument" || cls == u"UserControl" ||
         cls == u"PropertyPage" || cls == u"PictureBox" || cls == u"Frame";
}

// Judges the object whose "Begin" line came last: a container that showed
// no ClipControls line keeps the default True (kind 8). Returns the findings
// written.
int CloseCurrentObject(FileScan& s) {
  if (!IsContainerClass(s.current_object_class) || !s.check(kClipControlsOn) ||
      !s.clip_controls_pending) {
    return 0;
  }
  Report(s, kClipControlsOn, -1, StrView(), StrView(), s.current_object_name);
  return 1;
}

// Enters a control whose class has a default property; a second "Begin" of
// the same name makes it a control array.
void RecordControl(FileScan& s) {
  const std::vector<ControlDefault>& defaults = s.tables().control_defaults;
  auto cls = std::find_if(defaults.begin(), defaults.end(),
                          [&](const ControlDefault& d) {
                            return d.class_name == s.current_object_class;
                          });
  if (cls == defaults.end()) return;
  for (ControlRecord& record : s.controls) {
    if (record.name == s.current_object_name) {
      record.is_array = true;
      return;
    }
  }
  s.controls.push_back(ControlRecord{
      s.current_object_name, static_cast<int>(cls - defaults.begin()), false});
}

// "Begin <type> <name>": a new object starts. Lines of any other shape
// ("BeginProperty Font", a doubled space) change nothing.
int BeginObject(FileScan& s, const Str& line) {
  std::vector<Str> fields = SplitFields(line, u" ");
  if (fields.size() != 3 || fields[0] != u"Begin") return 0;
  int written = CloseCurrentObject(s);
  s.clip_controls_pending = true;
  s.current_object_name = fields[2];
  if (s.check(kUnusedProcedure) &&
      std::find(s.object_names.begin(), s.object_names.end(),
                s.current_object_name) == s.object_names.end()) {
    s.object_names.push_back(s.current_object_name);
  }
  const Str& type = fields[1];
  size_t dot = type.find(u'.');
  s.current_object_class = dot == Str::npos ? type : type.substr(dot + 1);
  if (s.check(kImplicitDefaultProperty)) RecordControl(s);
  return written;
}

}  // namespace

int ScanDesignerLine(FileScan& s, const Str& line) {
  if (StartsWith(line, u"Begin")) return BeginObject(s, line);
  if (StartsWith(line, u"ClipControls")) {
    s.clip_controls_pending = false;
    return 0;
  }
  if (StartsWith(line, u"Attribute VB_")) {
    int written = CloseCurrentObject(s);
    s.current_object_class.clear();  // later attribute lines report nothing
    s.header_end = s.line_counter;
    return written;
  }
  return 0;
}

}  // namespace zk
