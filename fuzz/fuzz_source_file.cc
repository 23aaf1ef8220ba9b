// Fuzz target: the analysis of one source file (CheckSourceFile, driven by
// CheckProject over a one- or two-member project in memory) with any module
// kind, any switch values and any tables.
//
// Input: 5 configuration bytes, then the member's bytes. When the member's
// bytes hold the line "#TABLES#", what follows it is the table text instead
// of the built-in sample tables: lines "W,<kind>,<pattern>,<message>",
// "C,<class>,<property>" and "B,<type>,<suffix>".
//   byte 0: module kind (1 to 7)
//   byte 1: switches 0 to 7
//   byte 2: switches 8 to 12; bit 5 case significant, bit 6 tag jump,
//           bit 7 function list
//   byte 3: bit 0 module variables, bit 1 "~PLUS", bit 2 CSV output,
//           bit 3 start-up "Sub Main", bit 4 the member listed twice (under
//           a second name), bit 5 empty tables
//   byte 4: when not 0, the disk fills up after byte 4 * 64 bytes of results
//
// Checks: no crash, leak or undefined behaviour (the sanitizers); every file
// handle closed when the project ends; the cross-reference pass leaves the
// switches as the run's snapshot has them; the member files unchanged; with
// comma-separated results, the count returned equals the records written
// (one line per finding or row, two lines per failure record) and every
// failure record comes with one message 108; a result file that could not
// be written whole is not put in place, and no new file is left behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/messages.h"
#include "model/tables.h"
#include "run/project_reader.h"
#include "run/result_file.h"
#include "text/fields.h"

namespace zk {
namespace {

constexpr size_t kHeaderSize = 5;

struct KindInfo {
  const char* key;  // project file key
  const char* ext;  // member file extension
  bool named;       // "Module=" and "Class=" lines carry a name first
};

const KindInfo kKinds[] = {
    {"Module=", "bas", true},       {"Class=", "cls", true},
    {"Form=", "frm", false},        {"UserDocument=", "dob", false},
    {"UserControl=", "ctl", false}, {"PropertyPage=", "pag", false},
    {"Designer=", "dsr", false},
};

void SampleTables(AnalysisTables* t) {
  t->user_words = {{0, u"DoEvents", u"DoEventsを呼んでいます"},
                   {1, u"*On Error Resume Next*", u"エラーを無視しています"},
                   {1, u"*[A-Z]#?Debug*", u"x"}};
  t->control_defaults = {{u"TextBox", u"Text"},
                         {u"Label", u"Caption"},
                         {u"Frame", u"Caption"},
                         {u"PictureBox", u"Picture"}};
  t->byval_candidates = {{u"Long", u"&"},
                         {u"Integer", u"%"},
                         {u"String", u"$"},
                         {u"Boolean", u""}};
}

void ParseTables(Platform& p, const std::string& bytes, AnalysisTables* t) {
  for (const Str& line : SplitFields(p.FromAnsi(bytes), u"\n")) {
    std::vector<Str> f = SplitFields(line, u",");
    if (f.empty()) continue;
    if (f[0] == u"W" && f.size() >= 4) {
      UserWord w;
      if (!ParseDecimal(f[1], &w.match_kind)) w.match_kind = 1;
      w.pattern = f[2];
      w.message = f[3];
      t->user_words.push_back(w);
    } else if (f[0] == u"C" && f.size() >= 3) {
      t->control_defaults.push_back({f[1], f[2]});
    } else if (f[0] == u"B" && f.size() >= 2) {
      t->byval_candidates.push_back({f[1], f.size() >= 3 ? f[2] : Str()});
    }
  }
}

// The snapshot a run would take from these bytes.
void TakeSettings(const fuzz::Header& h, AppState* s) {
  CheckSettings& c = s->settings;
  for (int k = 0; k < 8; ++k) c.switches[k] = h.bit(1, k);
  for (int k = 0; k < 5; ++k) c.switches[8 + k] = h.bit(2, k);
  c.compare_mode = h.bit(2, 5) ? 0 : 1;
  c.tag_jump_mode = h.bit(2, 6);
  c.function_list_mode = h.bit(2, 7);
  if (c.function_list_mode) c.switches.fill(false);
  s->window.chk_ext_option[kExtModuleVariables] = h.bit(3, 0);
  s->plus_marker_enabled = h.bit(3, 1);
  s->csv_output = h.bit(3, 2);
}

std::string MemberLine(const KindInfo& k, const std::string& file) {
  std::string line = k.key;
  if (k.named) line += "M; ";
  return line + file + "\r\n";
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& p) {
  int n = 0;
  for (const std::string& l : lines) n += l.compare(0, p.size(), p) == 0;
  return n;
}

void CheckRecords(fuzz::Machine& m, int count, const std::string& result) {
  const ProgramState& s = m.state;
  if (!s.csv_output && !s.settings.function_list_mode) return;
  std::vector<std::string> lines = fuzz::WrittenLines(result);
  size_t header =
      s.settings.function_list_mode
          ? 1
          : s.tables.user_words.empty() + s.tables.control_defaults.empty();
  ZK_FUZZ_CHECK(lines.size() >= header, "header written");
  int failures = CountPrefix(lines, m.platform.ToAnsi(u"→関数:"));
  ZK_FUZZ_CHECK(static_cast<int>(lines.size() - header) == count + failures,
                "count equals records written");
  int message_108 = 0;
  Str head = MessageText(108).substr(0, 10);
  for (const Str& msg : m.host.messages) message_108 += StartsWith(msg, head);
  ZK_FUZZ_CHECK(message_108 == failures, "one message 108 per failure");
}

void RunOne(const uint8_t* data, size_t size) {
  fuzz::Header h(data, size, kHeaderSize);
  std::string body = fuzz::Body(data, size, kHeaderSize);
  fuzz::Machine m;
  std::vector<std::string> parts = fuzz::SplitAt(body, "\n#TABLES#\n");
  FillBuiltInTables(&m.state.tables);
  if (parts.size() > 1) {
    ParseTables(m.platform, parts[1], &m.state.tables);
  } else if (!h.bit(3, 5)) {
    SampleTables(&m.state.tables);
  }
  TakeSettings(h, &m.state);

  const KindInfo& kind = kKinds[h.byte(0) % 7];
  const std::string first = std::string("M.") + kind.ext;
  const std::string second = std::string("N.") + kind.ext;
  std::string vbp = "Type=Exe\r\n" + MemberLine(kind, first);
  if (h.bit(3, 4)) vbp += MemberLine(kind, second);
  if (h.bit(3, 3)) vbp += "Startup=\"Sub Main\"\r\n";
  m.memory.AddRawFile(u"C:\\p\\App.vbp", vbp);
  m.memory.AddRawFile(u"C:\\p\\" + FromUtf8(first), parts[0]);
  m.memory.AddRawFile(u"C:\\p\\" + FromUtf8(second), parts[0]);
  if (h.byte(4) != 0) m.memory.write_byte_limit = h.byte(4) * 64LL;

  const auto snapshot = m.state.settings.switches;
  Context ctx = m.ctx();
  const int count = CheckProject(ctx, u"C:\\p\\App.vbp");
  // A result file that could not be written whole is not put in place.
  const bool full = !m.state.outcome.incomplete_files.empty();
  const Str result = m.state.csv_output || m.state.settings.function_list_mode
                         ? u"C:\\p\\App.CSV"
                         : u"C:\\p\\App.ERR";
  ZK_FUZZ_CHECK(!full || !m.memory.HasFile(result), "failed file not in place");
  ZK_FUZZ_CHECK(!m.memory.VersionLeft(), "no new result file left behind");
  ZK_FUZZ_CHECK(m.platform.OpenFiles().empty(), "every file closed");
  ZK_FUZZ_CHECK(!m.state.session.second_pass, "second pass over");
  ZK_FUZZ_CHECK(m.state.settings.switches == snapshot, "switches restored");
  ZK_FUZZ_CHECK(m.memory.Bytes(u"C:\\p\\" + FromUtf8(first)) == parts[0],
                "member unchanged");
  if (!full && m.memory.write_byte_limit < 0) {
    CheckRecords(m, count, m.memory.Bytes(result));
  }
}

}  // namespace
}  // namespace zk

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::RunOne(data, size);
  return 0;
}
