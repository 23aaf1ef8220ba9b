// Fuzz target: the settings file reader and writer (LoadSettings,
// SaveSettings) over ZENKARO.INI in memory.
//
// Input: 1 configuration byte, then the bytes of ZENKARO.INI.
//   byte 0: when not 0, a second save meets a disk that fills up after
//           byte 0 * 32 bytes
//
// Checks, for a file that loads:
// - the saved file loads again, to the same values: window position, project
//   name, switches, fixed log folder (an empty one, never set by a
//   "FixPath=" line, reads back as the default folder), the three tables,
//   and the recent list,
//   which may only grow at its end (recent lines that a hand edit left
//   below the window-state block are read once more after the block the
//   writer puts in its place); texts the writer rewrites are compared as
//   the code page holds them;
// - when nothing grew and no folder was defaulted, saving again gives the
//   same bytes;
// - a save that meets a full disk leaves the old file or the new one whole,
//   never a part of either, and no temporary file;
// - every file handle is closed.
// A file that does not load shows message 109 and nothing else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/messages.h"
#include "settings/fixed_folder.h"
#include "settings/settings_file.h"

namespace zk {
namespace {

const Str kIni = u"C:\\prog\\ZENKARO.INI";
const Str kTemp = u"C:\\prog\\ZENKARO.INI~";

struct Values {
  double top = 0, left = 0;
  Str project_name;
  std::vector<Str> recent;
  std::array<int, 16> options{};
  std::array<int, 4> ext_options{};
  Str fixed_log_folder;
  std::vector<Str> tables;  // every table entry as one text
};

Values Take(fuzz::Machine& m) {
  const AppState& s = m.state;
  Values v;
  v.top = s.window.top;
  v.left = s.window.left;
  v.project_name = s.window.project_name;
  v.recent = s.window.recent_projects;
  v.options = s.window.chk_option;
  v.ext_options = s.window.chk_ext_option;
  v.fixed_log_folder = s.fixed_log_folder;
  for (const UserWord& w : s.tables.user_words) {
    v.tables.push_back(u"W" + Decimal(w.match_kind) + u"\x01" + w.pattern +
                       u"\x01" + w.message);
  }
  for (const ControlDefault& c : s.tables.control_defaults) {
    v.tables.push_back(u"C" + c.class_name + u"\x01" + c.default_property);
  }
  for (const ByValCandidate& b : s.tables.byval_candidates) {
    v.tables.push_back(u"B" + b.type_name + u"\x01" + b.suffix);
  }
  return v;
}

// got is want, or want as the code page holds it (what the writer rewrites
// is encoded again; U+FFFD and characters outside the code page become "?",
// while the lines it copies keep their bytes).
bool SameText(Platform& p, const Str& got, const Str& want) {
  return got == want || got == p.FromAnsi(p.ToAnsi(want));
}

// The values read back (b) against those first read (a). Without a
// "FixPath=" line the folder stays empty (the current folder); an empty
// "FixPath=" line, once saved, reads back as the default folder.
bool SameValues(fuzz::Machine& m, const Values& b, const Values& a) {
  Platform& p = m.platform;
  bool folder =
      SameText(p, b.fixed_log_folder, a.fixed_log_folder) ||
      (a.fixed_log_folder.empty() &&
       b.fixed_log_folder == DefaultLogFolder(p, m.state.program_folder));
  return folder && b.top == a.top && b.left == a.left &&
         SameText(p, b.project_name, a.project_name) &&
         b.options == a.options && b.ext_options == a.ext_options &&
         b.tables == a.tables;
}

// b's recent list starts with a's.
bool RecentKept(Platform& p, const Values& b, const Values& a) {
  if (b.recent.size() < a.recent.size()) return false;
  for (size_t i = 0; i < a.recent.size(); ++i) {
    if (!SameText(p, b.recent[i], a.recent[i])) return false;
  }
  return true;
}

// A machine whose program folder holds a ZENKARO.INI with these bytes.
void Prepare(fuzz::Machine& m, const std::string& ini) {
  m.memory.program_path = u"C:\\prog\\zenkaro.exe";
  m.memory.AddRawFile(kIni, ini);
  m.state.program_folder = u"C:\\prog\\";
}

bool Load(fuzz::Machine& m) {
  Context ctx = m.ctx();
  bool ok = LoadSettings(ctx, m.state.window);
  ZK_FUZZ_CHECK(m.platform.OpenFiles().empty(), "closed after loading");
  if (!ok) {
    ZK_FUZZ_CHECK(
        m.host.messages.size() == 1 && m.host.messages[0] == MessageText(109),
        "message 109");
  } else {
    ZK_FUZZ_CHECK(m.host.messages.empty(), "no message when loaded");
  }
  return ok;
}

std::string Save(fuzz::Machine& m) {
  Context ctx = m.ctx();
  SaveSettings(ctx, m.state.window);
  ZK_FUZZ_CHECK(m.platform.OpenFiles().empty(), "closed after saving");
  ZK_FUZZ_CHECK(!m.memory.HasFile(kTemp), "no temporary file left");
  ZK_FUZZ_CHECK(!m.memory.VersionLeft(), "no new file left behind");
  ZK_FUZZ_CHECK(m.memory.HasFile(kIni), "settings file kept");
  return m.memory.Bytes(kIni);
}

void RunOne(const uint8_t* data, size_t size) {
  fuzz::Header h(data, size, 1);
  const std::string ini = fuzz::Body(data, size, 1);

  fuzz::Machine a;
  Prepare(a, ini);
  if (!Load(a)) return;
  const Values first = Take(a);
  const std::string saved = Save(a);

  if (h.byte(0) != 0) {
    fuzz::Machine full;
    Prepare(full, ini);
    ZK_FUZZ_CHECK(Load(full), "loads the same way twice");
    full.memory.write_byte_limit = h.byte(0) * 32LL;
    const std::string after = Save(full);
    ZK_FUZZ_CHECK(after == ini || after == saved,
                  "old file or new file, whole");
  }

  fuzz::Machine b;
  Prepare(b, saved);
  ZK_FUZZ_CHECK(Load(b), "the saved file loads");
  const Values second = Take(b);
  ZK_FUZZ_CHECK(SameValues(a, second, first), "same values again");
  ZK_FUZZ_CHECK(RecentKept(a.platform, second, first), "recent list kept");
  const bool folder_defaulted =
      first.fixed_log_folder.empty() && !second.fixed_log_folder.empty();
  if (second.recent.size() == first.recent.size() && !folder_defaulted) {
    ZK_FUZZ_CHECK(Save(b) == saved, "saving again changes nothing");
  }
}

}  // namespace
}  // namespace zk

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::RunOne(data, size);
  return 0;
}
