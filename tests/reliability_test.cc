// Whole runs that meet a failing machine: a result file that cannot be made,
// a disk that fills up part-way, a member that vanishes between the passes,
// a folder that cannot be made current, files that cannot be read, a stop
// at any point. Whatever happens, the run shows the specified message or
// failure record, goes on with what follows, puts in place only result
// files written whole (or stopped), closes every file and ends idle in the
// folder it started from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "model/messages.h"
#include "model/state.h"
#include "model/tables.h"
#include "run/check_run.h"
#include "support/fake_host.h"
#include "support/memory_platform.h"
#include "support/tracking_platform.h"
#include "ui/startup.h"

namespace zk {
namespace {

using Lines = std::vector<std::string>;

const Str kGroup = u"C:\\g\\Group.vbg";
const Str kResultA = u"C:\\g\\one\\A.ERR";
const Str kResultB = u"C:\\g\\two\\B.ERR";

// A group of two projects. A's members: Use.bas uses a global declared in
// Decl.bas, which comes later, so only the cross-reference pass sees the
// use; Decl.bas also has an unused private variable and an unused global.
void AddGroup(MemoryPlatform& m) {
  m.AddFile(kGroup,
            {"VBGROUP 5.0", "Project=one\\A.vbp", "Project=two\\B.vbp"});
  m.AddFile(u"C:\\g\\one\\A.vbp",
            {"Type=Exe", "Module=Use; Use.bas", "Module=Decl; Decl.bas"});
  m.AddFile(
      u"C:\\g\\one\\Use.bas",
      {"Attribute VB_Name = \"Use\"", "Option Explicit", "Public Sub Touch()",
       "    gShared = gShared + 1", "    DoEvents", "End Sub"});
  m.AddFile(
      u"C:\\g\\one\\Decl.bas",
      {"Attribute VB_Name = \"Decl\"", "Option Explicit",
       "Public gShared As Long", "Public gLonely As Long",
       "Private mUnused As Long", "Sub NoScope()", "    Beep", "End Sub"});
  m.AddFile(u"C:\\g\\two\\B.vbp", {"Type=Exe", "Module=Plain; Plain.bas"});
  m.AddFile(u"C:\\g\\two\\Plain.bas",
            {"Attribute VB_Name = \"Plain\"", "Public Sub Later()", "    Beep",
             "End Sub"});
}

// Message text with %1 replaced, as UTF-8.
std::string Message(int id, const std::string& with = "") {
  std::string text = ToUtf8(MessageText(id));
  size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, with);
  return text;
}

bool IsPrefix(const Lines& part, const Lines& whole) {
  return part.size() <= whole.size() &&
         std::equal(part.begin(), part.end(), whole.begin());
}

bool Holds(const Lines& lines, const std::string& part) {
  for (const std::string& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

// A memory machine seen through the handle counter, with the writes to one
// file failing after a given number of lines (a disk that fills up while
// that file is written).
class Machine : public TrackingPlatform {
 public:
  Machine() : TrackingPlatform(memory), host(state, this) {
    memory.AddFolder(u"C:\\start");
    memory.SetCurrentFolder(u"C:\\start");
    FillBuiltInTables(&state.tables);
    state.tables.user_words = {{0, u"DoEvents", u"DoEventsを呼んでいます"}};
    state.tables.control_defaults = {{u"TextBox", u"Text"}};
    for (int k = 0; k < 13; ++k) state.window.chk_option[k] = 1;
    AddGroup(memory);
  }

  std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                              WriteMode mode) override {
    std::unique_ptr<TextWriter> w =
        TrackingPlatform::OpenTextReplace(path, mode);
    if (!w || UpperAscii(path) != UpperAscii(full_disk_file)) return w;
    return std::make_unique<FullDisk>(std::move(w), full_disk_after_lines);
  }

  void Run(const Str& name = kGroup) {
    state.window.project_name = name;
    cmdStart_Click(ctx);
  }
  Lines Result(const Str& path) { return memory.Utf8Lines(path); }

  // What every run leaves behind, however it ended.
  void ExpectCleanEnd() {
    EXPECT_TRUE(OpenFiles().empty()) << ToUtf8(OpenFiles().front());
    EXPECT_FALSE(state.window.running);
    EXPECT_FALSE(state.session.cancel_requested);
    EXPECT_FALSE(state.session.second_pass);
    EXPECT_EQ(memory.CurrentFolder(), u"C:\\start");
  }

  MemoryPlatform memory;
  AppState state;
  FakeHost host;
  Context ctx{*this, host, state};
  Str full_disk_file;
  int full_disk_after_lines = 0;

 private:
  class FullDisk : public TextWriter {
   public:
    FullDisk(std::unique_ptr<TextWriter> inner, int lines)
        : inner_(std::move(inner)), left_(lines) {}
    bool WriteLine(StrView text) override {
      if (left_-- <= 0) return lost_ = false;
      return inner_->WriteLine(text);
    }
    bool WriteRawLine(const std::string& bytes) override {
      if (left_-- <= 0) return lost_ = false;
      return inner_->WriteRawLine(bytes);
    }
    // After a refused line the new file is given up, as a file whose
    // writes failed is.
    bool Close() override {
      if (!lost_) inner_.reset();
      return inner_ && inner_->Close();
    }

   private:
    std::unique_ptr<TextWriter> inner_;
    int left_;
    bool lost_ = true;  // false once a line was refused
  };
};

// The total shown after a run ("エラー数 = n").
std::string Total(long long n) { return "エラー数 = " + std::to_string(n); }

// The results of an undisturbed run, to compare the others with.
struct CleanRun {
  CleanRun() {
    Machine m;
    m.Run();
    a = m.Result(kResultA);
    b = m.Result(kResultB);
    phase = ToUtf8(m.state.window.phase_text);
    yields = m.host.yields;
    Machine only_b;
    only_b.Run(u"C:\\g\\two\\B.vbp");
    b_phase = ToUtf8(only_b.state.window.phase_text);
  }
  Lines a, b;
  std::string phase, b_phase;  // the totals of the group and of B alone
  int yields;
};

const CleanRun& Clean() {
  static const CleanRun run;
  return run;
}

constexpr size_t kHeaderLines = 2;  // title and empty line: tables filled

TEST(ReliabilityFaults, TheUndisturbedRunIsTheYardstick) {
  const CleanRun& c = Clean();
  EXPECT_TRUE(Holds(c.a, "> DoEvents"));
  EXPECT_TRUE(Holds(c.a, "gLonely"));
  EXPECT_TRUE(Holds(c.a, "mUnused"));
  EXPECT_FALSE(Holds(c.a, "gShared"));      // used, seen by the second pass
  EXPECT_TRUE(Holds(c.b, "Plain.bas(0)"));  // no "Option Explicit"
  EXPECT_EQ(c.b_phase, Total(1));
  EXPECT_NE(c.phase, c.b_phase);
}

TEST(ReliabilityFaults, AResultFileThatCannotBeMadeSkipsTheProject) {
  Machine m;
  m.memory.fail_open_write.insert(kResultA);
  m.Run();
  EXPECT_EQ(m.host.Utf8Messages(), Lines{Message(105)});
  EXPECT_FALSE(m.memory.HasFile(kResultA));
  for (const Str& p : m.memory.opened_for_read) {
    EXPECT_EQ(p.find(u"A.vbp"), Str::npos) << "project A was read";
  }
  EXPECT_EQ(m.Result(kResultB), Clean().b);
  EXPECT_EQ(ToUtf8(m.state.window.phase_text), Clean().b_phase);
  m.ExpectCleanEnd();
}

// The disk fills up after every possible number of lines of A's result
// file: A's new file is given up (there was no old one), message 105, the
// project adds nothing and fails, B is checked as usual.
TEST(ReliabilityFaults, ADiskThatFillsUpKeepsWhatWasWritten) {
  const Lines& all = Clean().a;
  for (int k = 0; k <= static_cast<int>(all.size()); ++k) {
    SCOPED_TRACE("lines that fit: " + std::to_string(k));
    Machine m;
    m.full_disk_file = kResultA;
    m.full_disk_after_lines = k;
    m.Run();
    bool complete = k == static_cast<int>(all.size());
    EXPECT_EQ(m.Result(kResultA), complete ? all : Lines{});
    EXPECT_FALSE(m.memory.VersionLeft());
    EXPECT_EQ(m.Result(kResultB), Clean().b);
    EXPECT_EQ(m.host.Utf8Messages(), complete ? Lines{} : Lines{Message(105)});
    EXPECT_EQ(m.state.outcome.HasErrors(), !complete);
    EXPECT_EQ(ToUtf8(m.state.window.phase_text),
              complete ? Clean().phase : Clean().b_phase);
    m.ExpectCleanEnd();
  }
}

// Lines lost when a result file is closed, or a new file that cannot take
// the old one's place: message 105, the project fails, the old file stays.
TEST(ReliabilityFaults, ACloseOrRenameThatFailsKeepsTheOldResultFile) {
  for (bool rename_fails : {false, true}) {
    SCOPED_TRACE(rename_fails ? "rename" : "close");
    Machine m;
    m.memory.AddFile(kResultA, {"an earlier run"});
    (rename_fails ? m.memory.fail_replace : m.memory.fail_close)
        .insert(kResultA);
    m.Run();
    EXPECT_EQ(m.Result(kResultA), Lines{"an earlier run"});
    EXPECT_FALSE(m.memory.VersionLeft());
    EXPECT_EQ(m.host.Utf8Messages(), Lines{Message(105)});
    EXPECT_EQ(m.state.outcome.failed_projects,
              std::vector<Str>{u"C:\\g\\one\\A.vbp"});
    EXPECT_TRUE(m.state.outcome.incomplete_files.empty());
    EXPECT_EQ(m.state.outcome.result_files, std::vector<Str>{kResultB});
    EXPECT_EQ(m.Result(kResultB), Clean().b);
    EXPECT_EQ(ToUtf8(m.state.window.phase_text), Clean().b_phase);
    m.ExpectCleanEnd();
  }
}

// The fixed log is put in place after each project: when the second
// project's part cannot be written, the first one's stays whole.
TEST(ReliabilityFaults, TheFixedLogKeepsTheProjectsBeforeAFailure) {
  const Str kLog = u"C:\\logs\\ZENKARO.ERR";
  Machine whole;
  whole.memory.AddFolder(u"C:\\logs");
  whole.state.fixed_log_folder = u"C:\\logs\\";
  whole.state.window.chk_ext_option[kExtFixedLog] = 1;
  whole.Run(u"C:\\g\\one\\A.vbp");
  const Lines a_part = whole.Result(kLog);
  ASSERT_FALSE(a_part.empty());

  Machine m;
  m.memory.AddFolder(u"C:\\logs");
  m.state.fixed_log_folder = u"C:\\logs\\";
  m.state.window.chk_ext_option[kExtFixedLog] = 1;
  // The disk is full from the moment project B's file is read.
  m.memory.before_open_read = [&](const Str& path) {
    if (path == u"C:\\g\\two\\B.vbp") {
      m.memory.write_line_limit = m.memory.lines_written();
    }
  };
  m.Run();
  EXPECT_EQ(m.Result(kLog), a_part);
  EXPECT_FALSE(m.memory.VersionLeft());
  EXPECT_EQ(m.host.Utf8Messages(), Lines{Message(105)});
  EXPECT_EQ(m.state.outcome.incomplete_files, std::vector<Str>{kLog});
  EXPECT_TRUE(m.state.outcome.result_files.empty());
  m.ExpectCleanEnd();
}

// A member larger than 1 GB fails at once with message 108 (out of
// memory), without being read; the others are checked as usual.
TEST(ReliabilityFaults, AHugeMemberFailsAtOnceWithoutBeingRead) {
  Machine m;
  m.memory.reported_size[u"C:\\g\\one\\Decl.bas"] = (1LL << 30) + 1;
  m.memory.fail_read_after_lines[u"C:\\g\\one\\Decl.bas"] = 0;
  m.Run();
  EXPECT_EQ(m.host.Utf8Messages(),
            Lines{Message(108, "メモリが不足しています。")});
  EXPECT_TRUE(Holds(m.Result(kResultA), "Decl.bas(0): "));
  EXPECT_TRUE(Holds(m.Result(kResultA), "> DoEvents"));
  EXPECT_EQ(m.Result(kResultB), Clean().b);
  m.ExpectCleanEnd();
}

// Every run starts from fresh folder listings (files may have come or gone
// since the last one).
TEST(ReliabilityFaults, EveryRunForgetsTheFolderListings) {
  Machine m;
  m.Run();
  EXPECT_EQ(m.memory.listings_forgotten, 1);
  m.Run();
  EXPECT_EQ(m.memory.listings_forgotten, 2);
}

TEST(ReliabilityFaults, AMemberThatVanishesBeforeTheSecondPass) {
  // Use.bas goes once the first pass has read it (as the next member is
  // opened). The second pass works from what the first one kept of each
  // member and opens none again: the use counts, nothing is missed.
  Machine m;
  int use_opened = 0;
  m.memory.before_open_read = [&](const Str& path) {
    if (path == u"Use.bas") ++use_opened;
    if (path == u"Decl.bas") m.memory.RemoveFile(u"C:\\g\\one\\Use.bas");
  };
  m.Run();
  EXPECT_EQ(use_opened, 1);
  EXPECT_TRUE(m.host.Utf8Messages().empty());
  EXPECT_EQ(m.Result(kResultA), Clean().a);
  EXPECT_EQ(m.Result(kResultB), Clean().b);
  m.ExpectCleanEnd();
}

TEST(ReliabilityFaults, AFolderThatCannotBeMadeCurrentShowsMessage102) {
  Machine m;
  m.memory.fail_set_current_folder_for.insert(u"C:\\g\\one\\");
  m.Run();
  EXPECT_EQ(m.host.Utf8Messages(), Lines{Message(102)});
  EXPECT_EQ(m.Result(kResultA),
            Lines(Clean().a.begin(), Clean().a.begin() + kHeaderLines));
  EXPECT_EQ(m.Result(kResultB), Clean().b);
  m.ExpectCleanEnd();
}

TEST(ReliabilityFaults, FilesThatCannotBeRead) {
  const std::string kIoError = "デバイス I/O エラーです。";
  static const struct {
    const char* what;
    const char16_t* fail_open;  // cannot be opened
    const char16_t* fail_read;  // reading fails after one line
    Lines messages;
    Lines a_holds;  // parts of lines of A's result file
  } cases[] = {
      {"a member",
       u"C:\\g\\one\\Decl.bas",
       nullptr,
       {Message(107, "Decl.bas")},
       {"DoEvents"}},
      {"a member read part-way",
       nullptr,
       u"C:\\g\\one\\Decl.bas",
       {Message(108, kIoError)},
       {"Decl.bas(1): ", "→関数: "}},
      {"a project file",
       u"C:\\g\\one\\A.vbp",
       nullptr,
       {},
       {"○ﾌｧｲﾙ:C:\\g\\one\\A.vbp をオープンできません."}},
      {"a project file read part-way", nullptr, u"C:\\g\\one\\A.vbp", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    if (c.fail_open) m.memory.fail_open_read.insert(c.fail_open);
    if (c.fail_read) m.memory.fail_read_after_lines[c.fail_read] = 2;
    m.Run();
    // One message, also when the cross-reference pass meets the member.
    EXPECT_EQ(m.host.Utf8Messages(), c.messages);
    for (const std::string& part : c.a_holds) {
      EXPECT_TRUE(Holds(m.Result(kResultA), part)) << part;
    }
    EXPECT_EQ(m.Result(kResultB), Clean().b);
    // A project file that cannot be read to its end fails the run too.
    EXPECT_TRUE(m.state.outcome.HasErrors());
    m.ExpectCleanEnd();
  }
}

TEST(ReliabilityFaults, AnUnreadableGroupFileShowsMessage100) {
  Machine m;
  m.memory.fail_open_read.insert(kGroup);
  m.Run();
  EXPECT_EQ(m.host.Utf8Messages(), Lines{Message(100)});
  EXPECT_FALSE(m.memory.HasFile(kResultA));
  m.ExpectCleanEnd();
}

// A press of the stop button during any yield of the run: what was written
// stays and is the beginning of what an undisturbed run writes.
TEST(ReliabilityFaults, AStopAtAnyYieldKeepsWhatWasWritten) {
  for (int n = 1; n <= Clean().yields; ++n) {
    SCOPED_TRACE("stop at yield " + std::to_string(n));
    Machine m;
    m.host.cancel_at_yield = n;
    m.Run();
    EXPECT_TRUE(IsPrefix(m.Result(kResultA), Clean().a));
    EXPECT_TRUE(IsPrefix(m.Result(kResultB), Clean().b));
    EXPECT_TRUE(m.host.messages.empty());
    m.ExpectCleanEnd();
  }
}

// The whole program: start-up, the automatic run, the unload. The disk is
// full when the settings are saved: the old settings file stays as it was,
// and the results of the run stay too.
TEST(ReliabilityFaults, ADiskFullAtTheSaveKeepsTheOldSettings) {
  Machine m;
  m.memory.program_path = u"C:\\prog\\zenkaro.exe";
  m.memory.AddFile(u"C:\\prog\\ZENKARO.INI",
                   {"; settings",
                    "",
                    "[WINDOW]",
                    "1200,1800",
                    "\"\"",
                    "1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,1,1,0,0",
                    "FixPath=",
                    "Recent1=",
                    "Recent2=",
                    "Recent3=",
                    "Recent4=",
                    "Recent5=",
                    "Recent6=",
                    "Recent7=",
                    "",
                    "[USERWORD]",
                    "0,DoEvents,DoEventsを呼んでいます",
                    "",
                    "[CONTROL]",
                    "TextBox,Text"});
  const std::string old_settings = m.memory.Bytes(u"C:\\prog\\ZENKARO.INI");
  ASSERT_TRUE(Form_Load(m.ctx, m.state.window, u"\"C:\\g\\Group.vbg\""));
  EXPECT_TRUE(Form_Activate(m.ctx));
  m.memory.write_line_limit = m.memory.lines_written() + 5;
  Form_Unload(m.ctx, m.state.window);
  EXPECT_EQ(m.memory.Bytes(u"C:\\prog\\ZENKARO.INI"), old_settings);
  EXPECT_FALSE(m.memory.HasFile(u"C:\\prog\\ZENKARO.INI~"));
  EXPECT_EQ(m.Result(kResultA), Clean().a);
  EXPECT_EQ(m.Result(kResultB), Clean().b);
  m.ExpectCleanEnd();
}

// A link to a full device (/dev/full) at a result file's place: the link
// is replaced by the new result file, never written through, so the run
// is clean. (Only where /dev/full exists; a full disk itself is shown by
// the tests of the platform and of the Linux program.)
TEST(ReliabilityFaults, ARealFullDevice) {
  namespace fs = std::filesystem;
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::error_code ec;
  fs::path dir = fs::temp_directory_path() / "zenkaro-reliability-full";
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  auto write = [](const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  };
  write(dir / "g.vbg", "Project=one\\A.vbp\r\nProject=two\\B.vbp\r\n");
  for (const char* p : {"one/A.vbp", "two/B.vbp"}) {
    write(dir / p, "Type=Exe\r\nModule=M; M.bas\r\n");
  }
  write(dir / "one" / "M.bas", "Sub A()\r\nEnd Sub\r\n");
  write(dir / "two" / "M.bas", "Sub B()\r\nEnd Sub\r\n");
  fs::create_symlink("/dev/full", dir / "one" / "A.ERR", ec);
  if (ec) GTEST_SKIP() << "no symbolic link: " << ec.message();

  std::unique_ptr<Platform> system = MakeSystemPlatform();
  TrackingPlatform platform(*system);
  AppState state;
  FakeHost host(state, &platform);
  Context ctx{platform, host, state};
  Str folder = u"\\" + FromUtf8(dir.relative_path().string());
  for (char16_t& c : folder) c = c == u'/' ? u'\\' : c;
  Str before = platform.CurrentFolder();
  state.window.project_name = folder + u"\\g.vbg";
  cmdStart_Click(ctx);

  EXPECT_TRUE(platform.OpenFiles().empty());
  EXPECT_FALSE(state.window.running);
  EXPECT_EQ(platform.CurrentFolder(), before);
  EXPECT_TRUE(host.messages.empty());
  std::ifstream b(dir / "two" / "B.ERR", std::ios::binary);
  std::string b_text((std::istreambuf_iterator<char>(b)),
                     std::istreambuf_iterator<char>());
  EXPECT_NE(b_text.find("M.bas"), std::string::npos) << b_text;
  EXPECT_FALSE(fs::is_symlink(dir / "one" / "A.ERR"));
  std::ifstream a(dir / "one" / "A.ERR", std::ios::binary);
  std::string a_text((std::istreambuf_iterator<char>(a)),
                     std::istreambuf_iterator<char>());
  EXPECT_NE(a_text.find("M.bas"), std::string::npos) << a_text;
  EXPECT_TRUE(state.outcome.incomplete_files.empty());
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace zk
