#include "analysis/designer_scan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/report.h"
#include "model/finding.h"
#include "text/text.h"

namespace zk {
using namespace std::string_view_literals;

namespace {

// Classes whose ClipControls property exists, compared exactly.
bool IsContainerClass(StrView cls) {
  return cls == u"Form"sv || cls == u"UserDocument"sv ||
         cls == u"UserControl"sv || cls == u"PropertyPage"sv ||
         cls == u"PictureBox"sv || cls == u"Frame"sv;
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

uint64_t NameHash(StrView name) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char16_t c : name) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

// The slot of table (see DesignerNameIndex) that holds the entry named
// `name` (name_of(i) is entry i's name), or the free slot where it would
// stand.
template <class NameOf>
size_t SlotOf(const std::vector<uint32_t>& table, StrView name,
              NameOf name_of) {
  const size_t mask = table.size() - 1;
  size_t slot = static_cast<size_t>(NameHash(name)) & mask;
  while (table[slot] != 0 && name_of(table[slot] - 1) != name) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

// Indexes the entries from *count up to `size`, keeping the first entry of
// each name; the table doubles before it would be more than half full.
template <class NameOf>
void IndexNames(std::vector<uint32_t>& table, size_t* count, size_t size,
                NameOf name_of) {
  if (*count == size) return;
  if (table.size() < 2 * size) {
    size_t slots = table.empty() ? 16 : table.size();
    while (slots < 2 * size) slots *= 2;
    table.assign(slots, 0);
    *count = 0;
  }
  for (; *count < size; ++*count) {
    const size_t slot = SlotOf(table, name_of(*count), name_of);
    if (table[slot] == 0) table[slot] = static_cast<uint32_t>(*count + 1);
  }
}

// Whether object_names holds the name (exact comparison).
bool KnowsObject(FileScan& s, StrView name) {
  DesignerNameIndex& index = s.designer_names;
  const auto name_of = [&s](size_t i) -> StrView { return s.object_names[i]; };
  IndexNames(index.objects, &index.object_count, s.object_names.size(),
             name_of);
  if (index.objects.empty()) return false;
  return index.objects[SlotOf(index.objects, name, name_of)] != 0;
}

// The record of the control of that name (exact comparison), or null.
ControlRecord* ControlNamed(FileScan& s, StrView name) {
  DesignerNameIndex& index = s.designer_names;
  const auto name_of = [&s](size_t i) -> StrView { return s.controls[i].name; };
  IndexNames(index.controls, &index.control_count, s.controls.size(), name_of);
  if (index.controls.empty()) return nullptr;
  const uint32_t entry = index.controls[SlotOf(index.controls, name, name_of)];
  return entry == 0 ? nullptr : &s.controls[entry - 1];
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
  if (SplitBeginLine(line, fields) != 3 || fields[0] != u"Begin"sv) return 0;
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
  // The first character sorts most lines out (line[0] of an empty line is
  // its terminating null).
  if (line[0] == u'B' && StartsWith(line, u"Begin"sv)) {
    return BeginObject(s, line);
  }
  if (line[0] == u'C' && StartsWith(line, u"ClipControls"sv)) {
    s.clip_controls_pending = false;
    return 0;
  }
  if (line[0] == u'A' && StartsWith(line, u"Attribute VB_"sv)) {
    int written = CloseCurrentObject(s);
    s.current_object_class.clear();  // later attribute lines report nothing
    s.header_end = s.line_counter;
    return written;
  }
  return 0;
}

}  // namespace zk
