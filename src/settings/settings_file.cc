#include "settings/settings_file.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/messages.h"
#include "settings/fixed_folder.h"
#include "text/fields.h"

namespace zk {

namespace {

constexpr int kSwitchCount = 20;  // chkOption(0..15), chkExtOption(0..3)
constexpr int kMinRecentLines = 7;
constexpr char16_t kFixPathPrefix[] = u"FixPath=";
constexpr char16_t kRecentPrefix[] = u"Recent";
// The title of a window-state section the writer adds itself.
constexpr char16_t kWindowStateTitle[] = u"[WINDOW]";

enum Section {
  kHeader = 0,
  kWindowState = 1,
  kUserWords = 2,
  kControlDefaults = 3,
  kByValCandidates = 4
};

// "Recent" followed by anything and an "=" further on.
bool IsRecentLine(const Str& line) {
  return StartsWith(line, kRecentPrefix) &&
         line.find(u'=', std::char_traits<char16_t>::length(kRecentPrefix)) !=
             Str::npos;
}

Str ValueAfterEquals(const Str& line) {
  return line.substr(line.find(u'=') + 1);
}

// A name the box may show: no control character and no byte that is no
// character of the code page (U+FFFD), which no path holds and a damaged or
// foreign file is full of.
bool IsNameText(const Str& text) {
  for (char16_t c : text) {
    if (c < u' ' || c == 0x7F || c == 0xFFFD) return false;
  }
  return true;
}

// ---- reading -------------------------------------------------------------

// Twenty values 0, 1 or 2 go to the boxes in order; a changed box runs its
// click handling. Returns false for fewer than 20 fields or a bad value.
bool ApplySwitchLine(Context& ctx, const std::vector<Str>& fields) {
  if (fields.size() < kSwitchCount) return false;
  int values[kSwitchCount];
  for (int i = 0; i < kSwitchCount; ++i) {
    if (!ParseDecimal(fields[i], &values[i])) return false;
    if (values[i] < 0 || values[i] > 2) return false;
  }
  for (int i = 0; i < 16; ++i) ctx.host.SetOption(i, values[i]);
  for (int i = 0; i < 4; ++i) ctx.host.SetExtOption(i, values[16 + i]);
  return true;
}

bool ApplyPositionLine(WindowSettings& window, const std::vector<Str>& fields) {
  int top = 0, left = 0;
  if (!ParseDecimal(fields[0], &top) || !ParseDecimal(fields[1], &left)) {
    return false;
  }
  window.top = top;
  window.left = left;
  return true;
}

// One data line of the window-state section. The lines that carry a path
// are recognised before the split at ",", so a path with a comma in it
// reads back as written.
bool ApplyWindowStateLine(Context& ctx, WindowSettings& window,
                          const Str& line) {
  if (StartsWith(line, kFixPathPrefix)) {
    ctx.state.fixed_log_folder = Trim(ValueAfterEquals(line));
    UseFixedFolder(ctx.platform, ctx.state, &window);
    return true;
  }
  if (IsRecentLine(line)) {
    Str value = ValueAfterEquals(line);  // not trimmed
    if (!value.empty() && IsNameText(value)) {
      window.recent_projects.push_back(value);
    }
    return true;
  }
  const std::vector<Str> fields = StartsWith(line, u"\"")
                                      ? std::vector<Str>{line}
                                      : SplitFields(line, u",");
  if (fields.size() == 1) {
    // The project name between the writer's quotes; "" and shorter lines,
    // and lines that hold no name, leave the box as it is.
    Str name = line.size() >= 3 ? line.substr(1, line.size() - 2) : Str();
    if (!name.empty() && IsNameText(name)) ctx.host.SetProjectName(name);
    return true;
  }
  if (fields.size() == 2) return ApplyPositionLine(window, fields);
  return ApplySwitchLine(ctx, fields);
}

bool ApplyTableLine(AnalysisTables& tables, int section,
                    const std::vector<Str>& f) {
  switch (section) {
    case kUserWords: {
      if (f.size() < 3) return false;
      UserWord word;
      if (!ParseDecimal(f[0], &word.match_kind)) return false;
      word.pattern = f[1];
      word.message = f[2];
      tables.user_words.push_back(word);
      return true;
    }
    case kControlDefaults:
      if (f.size() < 2) return false;
      tables.control_defaults.push_back({f[0], f[1]});
      return true;
    case kByValCandidates:
      tables.byval_candidates.push_back({f[0], f.size() == 2 ? f[1] : Str()});
      return true;
    default:
      return true;  // section 0 and sections after the tables
  }
}

// Returns false for invalid contents.
bool ApplyDataLine(Context& ctx, WindowSettings& window, int section,
                   const Str& line) {
  if (section == kWindowState) {
    return ApplyWindowStateLine(ctx, window, line);
  }
  if (section < kUserWords || section > kByValCandidates) return true;
  return ApplyTableLine(ctx.state.tables, section, SplitFields(line, u","));
}

// Reads the whole file; false for a read failure or invalid contents.
bool ReadSettings(Context& ctx, WindowSettings& window, TextReader& in) {
  int section = kHeader;
  Str line;
  while (in.ReadLine(&line)) {
    if (line.empty()) {
      if (!in.ReadLine(&line)) break;  // the title: never read
      ++section;
      continue;
    }
    if (line[0] == u';') continue;
    if (!ApplyDataLine(ctx, window, section, line)) return false;
  }
  return !in.failed();
}

// ---- writing -------------------------------------------------------------

// The old file, with one line of look-ahead for the end of the block.
class OldLines {
 public:
  explicit OldLines(TextReader& in) : in_(in) {}
  bool Next(Str* text, std::string* raw) {
    if (has_pending_) {
      has_pending_ = false;
      *text = std::move(pending_text_);
      *raw = std::move(pending_raw_);
      return true;
    }
    return in_.ReadLine(text, raw);
  }
  void PutBack(Str text, std::string raw) {
    pending_text_ = std::move(text);
    pending_raw_ = std::move(raw);
    has_pending_ = true;
  }
  bool failed() const { return in_.failed(); }

 private:
  TextReader& in_;
  bool has_pending_ = false;
  Str pending_text_;
  std::string pending_raw_;
};

class SettingsWriter {
 public:
  SettingsWriter(Context& ctx, const WindowSettings& window, OldLines& old,
                 TextWriter& out)
      : ctx_(ctx), window_(window), old_(old), out_(out) {}

  // Copies the old file with the window-state block replaced. Returns false
  // when anything could not be read or written.
  bool Run();

 private:
  void Copy(const std::string& raw) { ok_ = out_.WriteRawLine(raw) && ok_; }
  void Write(const Str& text) { ok_ = out_.WriteLine(text) && ok_; }
  void WriteBlock();
  void DropOldBlock();
  int RecentLineCount() const {
    return std::max<int>(kMinRecentLines, window_.recent_projects.size());
  }

  Context& ctx_;
  const WindowSettings& window_;
  OldLines& old_;
  TextWriter& out_;
  bool ok_ = true;
};

// Position, project name, switches, fixed folder, then the recent lines
// numbered from 1 to at least 7.
void SettingsWriter::WriteBlock() {
  const WindowSettings& w = window_;
  auto twips = [](double v) {
    return Decimal(static_cast<long long>(std::nearbyint(v)));
  };
  Write(twips(w.top) + u"," + twips(w.left));
  Write(u"\"" + ctx_.host.ProjectName() + u"\"");
  Str switches;
  for (int i = 0; i < kSwitchCount; ++i) {
    if (i > 0) switches += u',';
    switches +=
        Decimal(i < 16 ? ctx_.host.Option(i) : ctx_.host.ExtOption(i - 16));
  }
  Write(switches);
  Write(kFixPathPrefix + ctx_.state.fixed_log_folder);
  const auto& recent = w.recent_projects;
  for (int i = 0; i < RecentLineCount(); ++i) {
    Str value = i < static_cast<int>(recent.size()) ? recent[i] : Str();
    Write(kRecentPrefix + Decimal(i + 1) + u"=" + value);
  }
}

// Drops the old block's lines after its first one: as many as were written
// after the position line, then any further recent lines of an older, longer
// list. Stops early at the empty line that ends the section, which is kept.
void SettingsWriter::DropOldBlock() {
  Str text;
  std::string raw;
  const int count = 3 + RecentLineCount();
  for (int i = 0; i < count; ++i) {
    if (!old_.Next(&text, &raw)) return;
    if (text.empty()) {
      old_.PutBack(std::move(text), std::move(raw));
      return;
    }
  }
  while (old_.Next(&text, &raw)) {
    if (!IsRecentLine(text)) {
      old_.PutBack(std::move(text), std::move(raw));
      return;
    }
  }
}

bool SettingsWriter::Run() {
  enum { kBeforeState, kInStateSection, kDone } state = kBeforeState;
  Str text;
  std::string raw;
  while (old_.Next(&text, &raw)) {
    if (state == kBeforeState && text.empty()) {
      Copy(raw);
      if (old_.Next(&text, &raw)) {
        Copy(raw);  // the title of section 1
      } else {
        Write(kWindowStateTitle);
      }
      state = kInStateSection;
    } else if (state == kInStateSection && !StartsWith(text, u";")) {
      WriteBlock();
      if (text.empty()) {
        Copy(raw);  // a section without a block: keep its end
      } else {
        DropOldBlock();
      }
      state = kDone;
    } else {
      Copy(raw);
    }
  }
  // A file that ends before the block's first line gets its block at the
  // end: after section 1's title and comments, or, in a file without an
  // empty line (an empty file too), as a section of its own behind the
  // header, which no reader interprets. Every old line stays as it was.
  if (state == kBeforeState) {
    Write(Str());
    Write(kWindowStateTitle);
  }
  if (state != kDone) WriteBlock();
  return ok_ && !old_.failed();
}

}  // namespace

bool LoadSettings(Context& ctx, WindowSettings& window, const Str& path) {
  ProgramState& s = ctx.state;
  s.settings_file_path =
      path.empty() ? s.program_folder + u"ZENKARO.INI" : path;
  s.tables.user_words.clear();
  s.tables.control_defaults.clear();
  s.tables.byval_candidates.clear();
  std::unique_ptr<TextReader> in =
      ctx.platform.OpenTextRead(s.settings_file_path);
  if (in == nullptr || !ReadSettings(ctx, window, *in)) {
    ShowMessage(ctx, 109);
    return false;
  }
  return true;
}

// The new text goes to a file of its own that takes the old one's place in
// one step, and only when it was written whole (the platform's update: a
// link is followed to the shared file, the file keeps its permissions,
// concurrent saves take turns).
void SaveSettings(Context& ctx, const WindowSettings& window) {
  ProgramState& s = ctx.state;
  s.settings_not_writable = false;
  if (s.flags.skip_settings_save) return;
  std::unique_ptr<TextReader> in;
  std::unique_ptr<TextWriter> out;
  switch (ctx.platform.OpenTextUpdate(s.settings_file_path, &in, &out)) {
    case UpdateStatus::kOpened:
      break;
    case UpdateStatus::kNotWritable:
      s.settings_not_writable = true;  // left as it is
      return;
    default:
      return;  // the program never creates its settings file
  }
  bool ok;
  {
    OldLines old(*in);
    ok = SettingsWriter(ctx, window, old, *out).Run();
  }
  in.reset();
  // Not closed, an incomplete text is given up and the old file stays.
  if (ok) out->Close();
}

}  // namespace zk
