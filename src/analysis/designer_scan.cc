#include "analysis/designer_scan.h"

#include <algorithm>

#include "analysis/report.h"
#include "model/finding.h"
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

// Whether object_names holds the name (exact comparison).
bool KnowsObject(FileScan& s, const Str& name) {
  DesignerNameIndex& index = s.designer_names;
  for (; index.object_count < s.object_names.size(); ++index.object_count) {
    index.objects.insert(s.object_names[index.object_count]);
  }
  return index.objects.count(name) != 0;
}

// The record of the control of that name (exact comparison), or null.
ControlRecord* ControlNamed(FileScan& s, const Str& name) {
  DesignerNameIndex& index = s.designer_names;
  for (; index.control_count < s.controls.size(); ++index.control_count) {
    index.controls.emplace(s.controls[index.control_count].name,
                           static_cast<uint32_t>(index.control_count));
  }
  auto it = index.controls.find(name);
  return it == index.controls.end() ? nullptr : &s.controls[it->second];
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
  if (ControlRecord* record = ControlNamed(s, s.current_object_name)) {
    record->is_array = true;
    return;
  }
  s.controls.push_back(ControlRecord{
      s.current_object_name, static_cast<int>(cls - defaults.begin()), false});
}

// The fields of the line split at every " " as SplitFields splits them
// (no field after a final " "), into fields; returns how many, counting
// no further than kMaxFields + 1.
constexpr size_t kMaxFields = 3;
size_t SplitBeginLine(StrView line, StrView (&fields)[kMaxFields]) {
  size_t count = 0;
  size_t start = 0;
  while (start < line.size()) {
    if (count == kMaxFields) return count + 1;
    const size_t at = line.find(u' ', start);
    if (at == StrView::npos) {
      fields[count++] = line.substr(start);
      break;
    }
    fields[count++] = line.substr(start, at - start);
    start = at + 1;
  }
  return count;
}

// "Begin <type> <name>": a new object starts. Lines of any other shape
// ("BeginProperty Font", a doubled space) change nothing.
int BeginObject(FileScan& s, const Str& line) {
  StrView fields[kMaxFields];
  if (SplitBeginLine(line, fields) != 3 || fields[0] != u"Begin") return 0;
  int written = CloseCurrentObject(s);
  s.clip_controls_pending = true;
  FileScan::SetText(s.current_object_name, fields[2]);
  if (s.check(kUnusedProcedure) && !KnowsObject(s, s.current_object_name)) {
    s.object_names.push_back(s.current_object_name);
  }
  const StrView type = fields[1];
  const size_t dot = type.find(u'.');
  FileScan::SetText(s.current_object_class,
                    dot == StrView::npos ? type : type.substr(dot + 1));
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
