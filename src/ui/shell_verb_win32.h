// The Explorer verb "Zenkaro" on VB6 project (.VBP) and group (.VBG) files:
// keys under HKEY_CLASSES_ROOT of the file types "VisualBasic.Project" and
// "VisualBasic.ProjectGroup". Win32 only.
#ifndef ZENKARO_UI_SHELL_VERB_WIN32_H_
#define ZENKARO_UI_SHELL_VERB_WIN32_H_

#include "text/text.h"

namespace zk {

// The command the verb runs for a program at program_path (C:\x\Zenkaro.exe):
// "\"C:\x\Zenkaro\" /! \"%l\"". The program's path is quoted so that a
// folder with spaces cannot make Windows start another program.
Str ShellVerbCommand(const Str& program_path);

// Writes the four keys, the command as REG_SZ in the ANSI code page. Results
// of the registry calls are not checked: a key that cannot be created is
// skipped and the next one is tried.
void RegisterShellVerb(const Str& command);

// Deletes both "command" keys and both "Zenkaro" keys; the "shell" keys stay
// (and are created, with their parents, when they were missing).
void UnregisterShellVerb();

}  // namespace zk

#endif  // ZENKARO_UI_SHELL_VERB_WIN32_H_
