// The golden harness: a case folder tests/fixtures/<case>/ holds a small VB6
// project, args.txt (the command line, "{dir}" standing for the folder the
// case is copied to), an optional ZENKARO.INI, an optional codepage.txt (the
// number of the code page that the case's files and result files are
// written in, in place of the system's), an optional lang.txt ("ja" or "en":
// the language of the fixed texts and messages, as --lang) and expected/.
// The harness
// copies the case to a fresh temporary folder, runs the program's start-up,
// first activation and unload there with the build's real platform (the
// program's folder being the copy, so that its ZENKARO.INI is read) and a
// test host that records message boxes, then compares:
// - every file under expected/ byte for byte with the file of the same
//   relative path in the copy ("{dir}" in it standing for the copy folder's
//   internal path in the ANSI code page);
// - expected/messages.txt (UTF-8): the message boxes, one per line, a line
//   feed inside a message written as the two characters "\n";
// - expected/phase.txt (UTF-8): the text of lblPhase after the run;
// - expected/absent.txt (UTF-8): relative paths that must not exist.
// Without a ZENKARO.INI of its own a case gets one with empty tables.
#ifndef ZENKARO_TESTS_SUPPORT_GOLDEN_H_
#define ZENKARO_TESTS_SUPPORT_GOLDEN_H_

#include <filesystem>
#include <string>

#include "text/text.h"

namespace zk {

// Runs the case and reports every difference as a failure of the current
// test. The copy is removed when the case passes and kept (its path is
// reported) when it fails. `jobs` is ProgramState::jobs for the run: the
// expected files are the same for every number.
void RunGoldenCase(const std::string& case_name, int jobs = 1);

namespace golden {

// Platform-specific parts (golden_posix.cc, golden_win32.cc).
// The folder that holds the case folders.
std::filesystem::path FixtureRoot();
// The program's internal form of a file-system path, without a trailing
// "\" (on POSIX "/tmp/x" is "\tmp\x"; on Windows the path itself).
Str InternalPath(const std::filesystem::path& path);

}  // namespace golden
}  // namespace zk

#endif  // ZENKARO_TESTS_SUPPORT_GOLDEN_H_
