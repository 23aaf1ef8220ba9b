// Fuzz target: the command line (ParseCommandLine), given as the text after
// the program's name, or as the Linux program's arguments turned into that
// text (BuildCommandLine).
//
// Input: 1 configuration byte, then the command line.
//   byte 0: bit 0 clear: the rest is the command line in the ANSI code page;
//           bit 0 set: the rest is the program's arguments in UTF-8,
//           separated by NUL bytes; an argument ending in "/" names a
//           folder, one holding "~f" an existing file.
//
// Checks: no crash, leak or undefined behaviour; every switch value 0, 1 or
// 2 afterwards; a fixed log folder, when set, ends in "\"; parsing the same
// text twice gives the same state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_args_posix.h"
#include "fuzz_support.h"
#include "settings/command_line.h"

namespace zk {
namespace {

PathKind FakeProbe(const std::string& path) {
  if (!path.empty() && path.back() == '/') return PathKind::kFolder;
  if (path.find("~f") != std::string::npos) return PathKind::kFile;
  return PathKind::kNone;
}

struct Parsed {
  bool ok;
  WindowState window;
  StartupFlags flags;
  Str fixed_log_folder;
  bool csv, plus;

  bool operator==(const Parsed& o) const {
    return ok == o.ok && window.chk_option == o.window.chk_option &&
           window.chk_ext_option == o.window.chk_ext_option &&
           window.project_name == o.window.project_name &&
           flags.auto_start == o.flags.auto_start &&
           flags.stay_open == o.flags.stay_open &&
           flags.skip_settings_save == o.flags.skip_settings_save &&
           fixed_log_folder == o.fixed_log_folder && csv == o.csv &&
           plus == o.plus;
  }
};

Parsed Parse(const Str& line) {
  fuzz::Machine m;
  Context ctx = m.ctx();
  Parsed p;
  p.ok = ParseCommandLine(ctx, line);
  p.window = m.state.window;
  p.flags = m.state.flags;
  p.fixed_log_folder = m.state.fixed_log_folder;
  p.csv = m.state.csv_output;
  p.plus = m.state.plus_marker_enabled;
  for (int v : p.window.chk_option) ZK_FUZZ_CHECK(v >= 0 && v <= 2, "option");
  for (int v : p.window.chk_ext_option) {
    ZK_FUZZ_CHECK(v >= 0 && v <= 2, "extended option");
  }
  ZK_FUZZ_CHECK(
      p.fixed_log_folder.empty() || EndsWith(p.fixed_log_folder, u"\\"),
      "fixed log folder ends in a backslash");
  ZK_FUZZ_CHECK(m.platform.OpenFiles().empty(), "no file left open");
  return p;
}

Str CommandLineOf(const fuzz::Header& h, const std::string& body) {
  if (!h.bit(0, 0)) {
    fuzz::Machine m;
    return m.platform.FromAnsi(body);
  }
  std::vector<std::string> args = fuzz::SplitAt(body, std::string(1, '\0'));
  return BuildCommandLine(args, "/home/user/work", FakeProbe);
}

}  // namespace
}  // namespace zk

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::fuzz::Header h(data, size, 1);
  const zk::Str line = zk::CommandLineOf(h, zk::fuzz::Body(data, size, 1));
  const zk::Parsed first = zk::Parse(line);
  ZK_FUZZ_CHECK(first == zk::Parse(line), "the same text parses the same way");
  return 0;
}
