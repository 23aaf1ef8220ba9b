// Fuzz target: a whole check run (cmdStart_Click) over a project file or a
// group file and a few members, all in memory, with injected failures.
//
// Input: 4 configuration bytes, then the files, separated by the line
// "--8<--". The files are, in order: the file named for the run
// (C:\p\G.vbg for a group, else C:\p\App.vbp), then C:\p\App.vbp (groups
// only), C:\p\Form1.frm, C:\p\Module1.bas, C:\p\Class1.cls,
// C:\p\sub\Sub.vbp, C:\p\sub\Ctl.ctl; missing parts are missing files.
//   byte 0: bit 0 group, bit 1 fixed log (C:\log\), bit 2 CSV output,
//           bit 3 function list, bit 4 module variables, bit 5 silent,
//           bit 6 tag jump, bit 7 case significant
//   byte 1: switches 0 to 7
//   byte 2: switches 8 to 12; bits 5 to 7 choose an injected failure:
//           1 Module1.bas cannot be opened, 2 C:\p cannot be made current,
//           3 Module1.bas vanishes after its first opening, 4 the disk fills
//           up after byte 3 * 16 bytes, 5 reading any member fails after
//           byte 3 lines, 6 the result file of C:\p\App.vbp cannot be made
//   byte 3: the parameter of the failure
//
// Checks: no crash, leak or undefined behaviour; every file handle closed;
// the window idle again, the stop request cleared and the current folder
// back where it was; no input file changed; every message shown is one of
// the program's own; no new result file left behind, every result file
// counted complete in its place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/messages.h"
#include "run/check_run.h"

namespace zk {
namespace {

constexpr size_t kHeaderSize = 4;

const char16_t* const kProjectFiles[] = {
    u"C:\\p\\App.vbp",    u"C:\\p\\Form1.frm",    u"C:\\p\\Module1.bas",
    u"C:\\p\\Class1.cls", u"C:\\p\\sub\\Sub.vbp", u"C:\\p\\sub\\Ctl.ctl",
};

void ApplyOptions(const fuzz::Header& h, fuzz::Machine& m) {
  WindowState& w = m.state.window;
  for (int k = 0; k < 8; ++k) w.chk_option[k] = h.bit(1, k);
  for (int k = 0; k < 5; ++k) w.chk_option[8 + k] = h.bit(2, k);
  w.chk_option[13] = h.bit(0, 7);
  w.chk_option[14] = h.bit(0, 6);
  w.chk_option[15] = h.bit(0, 3);
  w.chk_ext_option[kExtModuleVariables] = h.bit(0, 4);
  w.chk_ext_option[kExtSilent] = h.bit(0, 5);
  if (h.bit(0, 1)) {
    m.memory.AddFolder(u"C:\\log");
    m.state.fixed_log_folder = u"C:\\log\\";
    w.chk_ext_option[kExtFixedLog] = 1;
  }
  m.state.csv_output = h.bit(0, 2);
}

void InjectFailure(const fuzz::Header& h, fuzz::Machine& m) {
  MemoryPlatform& mem = m.memory;
  const int param = h.byte(3);
  switch (h.byte(2) >> 5) {
    case 1:
      mem.fail_open_read.insert(u"C:\\p\\Module1.bas");
      break;
    case 2:
      mem.fail_set_current_folder_for.insert(u"C:\\p");
      break;
    case 3:
      mem.before_open_read = [&mem, opened = 0](const Str& path) mutable {
        if (UpperAscii(path).find(u"MODULE1.BAS") == Str::npos) return;
        if (++opened == 2) mem.RemoveFile(u"C:\\p\\Module1.bas");
      };
      break;
    case 4:
      mem.write_byte_limit = param * 16LL;
      break;
    case 5:
      for (const char16_t* f : kProjectFiles) {
        mem.fail_read_after_lines[f] = param;
      }
      mem.fail_read_after_lines.erase(u"C:\\p\\App.vbp");
      mem.fail_read_after_lines.erase(u"C:\\p\\sub\\Sub.vbp");
      break;
    case 6:
      mem.fail_open_write.insert(u"C:\\p\\App.ERR");
      mem.fail_open_write.insert(u"C:\\p\\App.CSV");
      break;
    default:
      break;
  }
}

bool IsOwnMessage(const Str& text) {
  for (int id = 100; id <= 110; ++id) {
    Str own = MessageText(id);
    if (own.empty()) continue;
    size_t at = own.find(u"%1");
    if (at == Str::npos ? text == own : StartsWith(text, own.substr(0, at))) {
      return true;
    }
  }
  return false;
}

void RunOne(const uint8_t* data, size_t size) {
  fuzz::Header h(data, size, kHeaderSize);
  std::vector<std::string> parts =
      fuzz::SplitAt(fuzz::Body(data, size, kHeaderSize), "\n--8<--\n");
  fuzz::Machine m;
  const bool group = h.bit(0, 0);
  std::vector<Str> names;
  if (group) names.push_back(u"C:\\p\\G.vbg");
  for (const char16_t* f : kProjectFiles) names.push_back(f);
  std::vector<std::pair<Str, std::string>> inputs;
  for (size_t i = 0; i < parts.size() && i < names.size(); ++i) {
    m.memory.AddRawFile(names[i], parts[i]);
    inputs.emplace_back(names[i], parts[i]);
  }
  ApplyOptions(h, m);
  InjectFailure(h, m);
  m.state.window.project_name = names[0];

  Context ctx = m.ctx();
  cmdStart_Click(ctx);

  ZK_FUZZ_CHECK(m.platform.OpenFiles().empty(), "every file closed");
  ZK_FUZZ_CHECK(!m.state.window.running, "idle again");
  ZK_FUZZ_CHECK(!m.state.session.cancel_requested, "stop request cleared");
  ZK_FUZZ_CHECK(m.memory.CurrentFolder() == u"C:\\start", "folder restored");
  const bool vanishes = (h.byte(2) >> 5) == 3;
  for (const auto& [path, bytes] : inputs) {
    if (vanishes && path == u"C:\\p\\Module1.bas") continue;
    ZK_FUZZ_CHECK(m.memory.HasFile(path) && m.memory.Bytes(path) == bytes,
                  "input file unchanged");
  }
  for (const Str& msg : m.host.messages) {
    ZK_FUZZ_CHECK(IsOwnMessage(msg), "message from the table");
  }
  ZK_FUZZ_CHECK(!m.memory.VersionLeft(), "no new result file left behind");
  for (const Str& file : m.state.outcome.result_files) {
    ZK_FUZZ_CHECK(m.memory.HasFile(file), "a complete result file in place");
  }
}

}  // namespace
}  // namespace zk

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::RunOne(data, size);
  return 0;
}
