// Shared pieces of zelk-plus's end-to-end tests: the sandbox's g++ and its
// call log, a cmd.exe that can be taken away, files held open the way another
// process would hold them, and the expected output of the commands.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "program_map.h"

// Where the tests keep the programs they register.
inline constexpr wchar_t kProgramDir[] = L"D:\\zelk-command-test";

// A fresh base directory as after an install, an empty kProgramDir and an
// empty compiler log: where every command test starts.
void ResetCommandTest();

// What the sandbox's g++ recorded, one line per call.
std::string CompilerLog();
void ClearCompilerLog();

// The one call a rebuild makes: in the base directory, TMP and TEMP set.
std::string ExpectedCompilerCall();

// Renames the system's cmd.exe away so it cannot be started, and back.
void HideCmd();
void RestoreCmd();

// The g++ at the compiler's path taken away, as on a machine without it, and
// put back.
void HideCompiler();
void RestoreCompiler();

// An open handle on an existing file, as another process would hold it:
// FILE_SHARE_READ for a reader, 0 for a holder that allows nobody.
HANDLE HoldOpen(const std::wstring& path, DWORD shareMode);

// A copy of zelk-plus.exe at `path`: a real program that says who it is.
void MakeProgram(const std::wstring& path);

// A whole program image to stand in for a launcher built earlier: the staged
// zelk-plus.exe's bytes, which no compile of the tests writes.
std::string OldLauncherImage();

// The progress line for current of 3.
std::string Bar(int current, const char* label);

// zelk-plus.exe in the base directory with these arguments, Enter as input.
int RunZelkPlus(const std::wstring& arguments, std::string& output);

// Pieces of an add's output: the new entry, the bars up to the compile, and
// the last line with the closing prompt.
std::string Added(const std::string& name, const std::wstring& path);
std::string BarsUpToCompile();
std::string Ready(const std::string& name);

// What an add or a rebuild prints when its compile failed: the warning, the
// lines of `reason` that say why, the command to run by hand, and where and
// with which g++ to run it.
std::string CompileWarning(const std::string& reason);

// The last line of an add whose rebuild failed, with the closing prompt.
std::string AddedNotRebuilt(const std::string& name);

// The remove's warning when its rebuild failed, `reason` under it, and its
// last line, with the closing prompt.
std::string RemovedNotRebuilt(const std::string& target, const std::string& reason);

// The line for a compiler missing at its path.
std::string NoCompilerLine();

// The lines that name the compile's log and show its last `lines`.
std::string CompileLogLines(const std::vector<std::string>& lines);

// The compile's log file in the base directory.
std::wstring CompileLogFile();

// The line a run prints when another run holds the lock.
inline const std::string kWaitLine = "正在等待另一个 zelk-plus 完成...\r\n";

// What zelk-plus --list prints for `map`, closing prompt included.
std::string ManagerList(const ProgramMap& map);

// The whole output of an add, or of a remove, that rebuilt the launcher.
std::string CompletedAdd(const std::string& name, const std::wstring& path);
std::string CompletedRemove(const std::string& target);
