/*
 * Runs one golden case from copy to comparison. RunGoldenCase prepares the copy, the platform, the
 * state and the host, and RunProgram then drives the program through them. CompareExpected walks
 * the expected folder afterwards and picks a check by each file's name, reading the recorded
 * messages, the final state or the files in the copy through a CaseRun. Failures are collected
 * rather than stopping at the first difference, and they decide at the end whether the copy is
 * kept.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "model/state.h"
#include "platform/platform.h"
#include "support/fake_host.h"
#include "ui/startup.h"

namespace zk {

namespace fs = std::filesystem;

namespace {

// The build's platform, except that the program's file lies in the case
// folder, so that start-up reads the case's ZENKARO.INI.
class CaseFolderPlatform : public Platform {
 public:
  // The inner platform is held by reference and must outlive this object.
  CaseFolderPlatform(Platform& inner, Str program_path)
      : inner_(inner), program_path_(std::move(program_path)) {}

  std::unique_ptr<TextReader> OpenTextRead(const Str& path) override {
    return inner_.OpenTextRead(path);
  }
  std::unique_ptr<TextWriter> OpenTextWrite(const Str& path,
                                            WriteMode mode) override {
    return inner_.OpenTextWrite(path, mode);
  }
  std::unique_ptr<TextWriter> OpenTextReplace(const Str& path,
                                              WriteMode mode) override {
    return inner_.OpenTextReplace(path, mode);
  }
  UpdateStatus OpenTextUpdate(const Str& path, std::unique_ptr<TextReader>* old,
                              std::unique_ptr<TextWriter>* out) override {
    return inner_.OpenTextUpdate(path, old, out);
  }
  void ForgetFolderListings() override { inner_.ForgetFolderListings(); }
  bool FileExists(const Str& path) override { return inner_.FileExists(path); }
  bool FolderExists(const Str& path) override {
    return inner_.FolderExists(path);
  }
  bool RemoveFile(const Str& path) override { return inner_.RemoveFile(path); }
  bool ReplaceFile(const Str& from, const Str& to) override {
    return inner_.ReplaceFile(from, to);
  }
  bool FolderListsDotEntry(const Str& folder) override {
    return inner_.FolderListsDotEntry(folder);
  }
  Str CurrentFolder() override { return inner_.CurrentFolder(); }
  bool SetCurrentFolder(const Str& path) override {
    return inner_.SetCurrentFolder(path);
  }
  Str GetEnv(const Str& name) override { return inner_.GetEnv(name); }
  // The one answer that is not passed on to the inner platform.
  Str ProgramPath() override { return program_path_; }
  std::string ToAnsi(StrView text) override { return inner_.ToAnsi(text); }
  Str FromAnsi(const std::string& bytes) override {
    return inner_.FromAnsi(bytes);
  }
  int AnsiWidth(char16_t c) override { return inner_.AnsiWidth(c); }

 private:
  Platform& inner_;
  Str program_path_;
};

// Binary mode keeps CR LF as it stands, which the byte comparison depends on. A file that cannot
// be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as it would then be found at every
// position.
void ReplaceAll(std::string* text, const std::string& from,
                const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

// Lines of a UTF-8 text file, without their CR LF or LF.
std::vector<std::string> Utf8Lines(const std::string& text) {
  // An empty text gives no lines at all, and a last line without an end still counts.
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A settings file with the design values, empty tables, and the copy
// folder as the fixed log folder (so that nothing outside the copy is
// touched).
std::string MinimalSettings(Platform& platform, const Str& dir) {
  // The position of these lines matters, since the values under [WINDOW] have no names until
  // FixPath. The folder is converted to the code page in use because its path may hold characters
  // outside ASCII, while the rest is plain ASCII.
  std::vector<std::string> lines = {"; settings of a golden case",
                                    "",
                                    "[WINDOW]",
                                    "0,0",
                                    "\"\"",
                                    "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0",
                                    "FixPath=" + platform.ToAnsi(dir + u"\\")};
  for (int i = 1; i <= 7; ++i)
    lines.push_back("Recent" + std::to_string(i) + "=");
  for (const char* s : {"", "[USERWORD]", "", "[CONTROL]", "", "[BYVAL]"}) {
    lines.push_back(s);
  }
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

// The random number keeps runs of the same case, for example with different job counts, out of
// each other's folders.
fs::path MakeCopyFolder(const std::string& case_name) {
  std::random_device random;
  fs::path dir =
      fs::temp_directory_path() / ("zenkaro-golden-" + case_name + "-" +
                                   std::to_string(random() % 1000000000u));
  fs::create_directories(dir);
  return dir;
}

// Copies the case's project files (not args.txt, not expected/).
void CopyCase(const fs::path& from, const fs::path& to) {
  // The two names are tested at the top level only; a folder called expected deeper in the project
  // is copied with its parent.
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    fs::path name = e.path().filename();
    if (name == fs::path("expected") || name == fs::path("args.txt")) continue;
    fs::copy(
        e.path(), to / e.path().filename(),
        fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

// The texts of a result file made readable for a failure message.
std::string Readable(Platform& platform, const std::string& bytes) {
  // Line feeds stay, so that the failure message can show the difference line by line: "a" CR LF
  // becomes "a<CR>" and a line feed.
  std::string text = ToUtf8(platform.FromAnsi(bytes));
  ReplaceAll(&text, "\r", "<CR>");
  return text;
}

// Made after the run and used for the comparison only. It borrows the platform, host and state, so
// it must not outlive them.
struct CaseRun {
  Platform& platform;
  FakeHost& host;
  AppState& state;
  fs::path expected;
  fs::path copy;
  Str dir;  // internal form of copy
};

void CompareMessages(const CaseRun& run, const std::string& expected_text) {
  std::string text = expected_text;
  ReplaceAll(&text, "{dir}", ToUtf8(run.dir));
  std::vector<std::string> actual;
  // A copy of each message is changed, because a line feed inside it would otherwise not match the
  // one-line form in the expected text. An empty messages.txt therefore demands that no box was
  // shown.
  for (std::string m : run.host.Utf8Messages()) {
    ReplaceAll(&m, "\n", "\\n");
    actual.push_back(m);
  }
  EXPECT_EQ(actual, Utf8Lines(text)) << "message boxes";
}

void ComparePhase(const CaseRun& run, const std::string& expected_text) {
  std::vector<std::string> lines = Utf8Lines(expected_text);
  // Only the first line counts; an empty file stands for an empty label.
  EXPECT_EQ(ToUtf8(run.state.window.phase_text),
            lines.empty() ? std::string() : lines[0])
      << "lblPhase";
}

void CompareAbsent(const CaseRun& run, const std::string& expected_text) {
  for (const std::string& rel : Utf8Lines(expected_text)) {
    // An empty path would name the copy folder itself, which exists, and fail the check.
    if (rel.empty()) continue;
    EXPECT_FALSE(fs::exists(run.copy / fs::u8path(rel))) << rel << " exists";
  }
}

void CompareResultFile(const CaseRun& run, const fs::path& rel,
                       const std::string& expected_bytes) {
  fs::path actual_path = run.copy / rel;
  if (!fs::exists(actual_path)) {
    ADD_FAILURE() << rel.string() << " was not written";
    return;
  }
  std::string expected = expected_bytes;
  // The expected bytes are in the code page, so the folder is inserted in that form too, not as
  // UTF-8.
  ReplaceAll(&expected, "{dir}", run.platform.ToAnsi(run.dir));
  std::string actual = ReadBytes(actual_path);
  if (actual == expected) return;
  // The decoded texts come first as the readable report. The comparison of bytes after it still
  // fails when different bytes decode to the same text.
  EXPECT_EQ(Readable(run.platform, actual), Readable(run.platform, expected))
      << rel.string();
  EXPECT_EQ(actual, expected) << rel.string() << " differs in its bytes";
}

void CompareExpected(const CaseRun& run) {
  for (const fs::directory_entry& e :
       fs::recursive_directory_iterator(run.expected)) {
    if (!e.is_regular_file()) continue;
    // The special names are matched against the whole relative path, so a messages.txt in a
    // subfolder is compared as an ordinary result file.
    fs::path rel = fs::relative(e.path(), run.expected);
    std::string bytes = ReadBytes(e.path());
    if (rel == fs::path("messages.txt")) {
      CompareMessages(run, bytes);
    } else if (rel == fs::path("phase.txt")) {
      ComparePhase(run, bytes);
    } else if (rel == fs::path("absent.txt")) {
      CompareAbsent(run, bytes);
    } else {
      CompareResultFile(run, rel, bytes);
    }
  }
}

// Start-up with the command line, the first activation (the automatic run)
// and the unload, as the program runs them.
void RunProgram(Context& ctx, WindowState& window, const Str& command_line) {
  if (!Form_Load(ctx, window, command_line)) return;  // 109 / 110: ends at once
  // The answer is not used: the unload follows whether or not the activation asks to close.
  Form_Activate(ctx);
  Form_Unload(ctx, window);
}

}  // namespace

void RunGoldenCase(const std::string& case_name, int jobs) {
  SCOPED_TRACE("golden case " + case_name + " at " + std::to_string(jobs) +
               " jobs");
  fs::path source = golden::FixtureRoot() / case_name;
  ASSERT_TRUE(fs::is_directory(source)) << source.string();
  ASSERT_TRUE(fs::exists(source / "args.txt")) << "no args.txt";

  fs::path copy = MakeCopyFolder(case_name);
  CopyCase(source, copy);
  std::unique_ptr<Platform> system = MakeSystemPlatform();
  if (fs::exists(source / "codepage.txt")) {
    const int codepage = std::stoi(ReadBytes(source / "codepage.txt"));
    // The code page has to be settled before the settings are written below, since MinimalSettings
    // encodes the folder with this platform.
    system = MakeSystemPlatform(codepage);
    ASSERT_TRUE(system != nullptr) << "code page " << codepage;
  }
  Str dir = golden::InternalPath(copy);
  // Looked up in the copy, so a settings file that came with the case is left as it is.
  if (!fs::exists(copy / "ZENKARO.INI")) {
    WriteBytes(copy / "ZENKARO.INI", MinimalSettings(*system, dir));
  }
  std::vector<std::string> args = Utf8Lines(ReadBytes(source / "args.txt"));
  std::string command_line = args.empty() ? std::string() : args[0];
  ReplaceAll(&command_line, "{dir}", ToUtf8(dir));

  // With the program placed in the copy, start-up derives its folder, and from it the settings
  // file, from this path.
  CaseFolderPlatform platform(*system, dir + u"\\zenkaro.exe");
  AppState state;
  state.jobs = jobs;
  if (fs::exists(source / "lang.txt")) {
    const std::vector<std::string> lines =
        Utf8Lines(ReadBytes(source / "lang.txt"));
    const std::string lang = lines.empty() ? std::string() : lines[0];
    ASSERT_TRUE(lang == "ja" || lang == "en") << "lang.txt: " << lang;
    state.language = lang == "en" ? Language::kEnglish : Language::kJapanese;
  }
  FakeHost host(state, &platform);
  Context ctx{platform, host, state};
  // The run may change the current folder. It is put back before the comparison and the removal,
  // so the next case starts from the same place.
  Str folder_before = platform.CurrentFolder();
  RunProgram(ctx, state.window, FromUtf8(command_line));
  platform.SetCurrentFolder(folder_before);

  CaseRun run{platform, host, state, source / "expected", copy, dir};
  if (fs::is_directory(run.expected)) {
    CompareExpected(run);
  } else {
    // A case without this folder would check nothing, so it counts as failed.
    ADD_FAILURE() << "no expected/ folder";
  }

  // This asks about the whole current test, so a failure from an earlier case in the same test
  // also keeps this copy.
  if (::testing::Test::HasFailure()) {
    std::cerr << "[golden] " << case_name << ": the copy is kept in "
              << copy.string() << "\n";
  } else {
    // With an error code the removal does not throw, so a copy that cannot be deleted does not
    // fail a passed case.
    std::error_code ignored;
    fs::remove_all(copy, ignored);
  }
}

}  // namespace zk
