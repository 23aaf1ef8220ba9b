// Fuzz target: the settings file reader and writer (LoadSettings,
// SaveSettings) over ZENKARO.INI in memory.
//
// Input: 1 configuration byte, then the bytes of ZENKARO.INI.
//   byte 0: when not 0, a second save meets a disk that fills up after
//           byte 0 * 32 bytes
//
// Checks, for a file that loads:
// - the saved file loads again, to the same values: window position, project
//   name, switches, fixed log folder, the three tables, and the recent list,
//   which may only grow at its end (recent lines that a hand edit left
//   below the window-state block are read once more after the block the
//   writer puts in its place); texts the writer rewrites are compared as
//   the code page holds them;
// - when nothing grew, saving again gives the same bytes;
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
#include "run/messages.h"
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

  bool SameBesidesRecent(const Values& o) const {
    return top == o.top && left == o.left &&
           project_name == o.project_name && options == o.options &&
           ext_options == o.ext_options &&
           fixed_log_folder == o.fixed_log_folder && tables == o.tables;
  }
};

Values Take(fuzz::Machine& m) {
  const ProgramState& s = m.state;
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

// The texts as they come back from the code page (what the writer rewrites
// is encoded again; U+FFFD and characters outside the code page become "?").
Values AsStored(Platform& p, Values v) {
  auto stored = [&p](Str* s) { *s = p.FromAnsi(p.ToAnsi(*s)); };
  stored(&v.project_name);
  stored(&v.fixed_log_folder);
  for (Str& r : v.recent) stored(&r);
  return v;
}

// A machine whose program folder holds a ZENKARO.INI with these bytes.
void Prepare(fuzz::Machine& m, const std::string& ini) {
  m.memory.program_path = u"C:\\prog\\zenkaro.exe";
  m.memory.AddRawFile(kIni, ini);
  m.state.program_folder = u"C:\\prog\\";
}

bool Load(fuzz::Machine& m) {
  Context ctx = m.ctx();
  bool ok = LoadSettings(ctx);
  ZK_FUZZ_CHECK(m.platform.OpenFiles().empty(), "closed after loading");
  if (!ok) {
    ZK_FUZZ_CHECK(m.host.messages.size() == 1 &&
                      m.host.messages[0] == MessageText(109),
                  "message 109");
  } else {
    ZK_FUZZ_CHECK(m.host.messages.empty(), "no message when loaded");
  }
  return ok;
}

std::string Save(fuzz::Machine& m) {
  Context ctx = m.ctx();
  SaveSettings(ctx);
  ZK_FUZZ_CHECK(m.platform.OpenFiles().empty(), "closed after saving");
  ZK_FUZZ_CHECK(!m.memory.HasFile(kTemp), "no temporary file left");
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
  const Values expected = AsStored(a.platform, first);
  ZK_FUZZ_CHECK(second.SameBesidesRecent(expected), "same values again");
  ZK_FUZZ_CHECK(second.recent.size() >= expected.recent.size() &&
                    std::equal(expected.recent.begin(), expected.recent.end(),
                               second.recent.begin()),
                "recent list kept");
  if (second.recent.size() == expected.recent.size()) {
    ZK_FUZZ_CHECK(Save(b) == saved, "saving again changes nothing");
  }
}

}  // namespace
}  // namespace zk

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::RunOne(data, size);
  return 0;
}
