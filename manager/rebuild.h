// Rebuilding zelk.exe with g++ through cmd.exe.
#pragma once

#include <string>

// What g++ gets in the base directory; also what a user is told to run by
// hand when the rebuild fails. The table in zelk_data.cpp is built at -O2;
// zelk_main.cpp brings its own code down to -O1 by a pragma, which saves a
// tenth of a second of every add and remove in a program that mostly waits.
inline constexpr wchar_t kCompileArguments[] =
    L"-o zelk.exe zelk_main.cpp zelk_data.cpp -static -municode -mconsole -O2 -s";

// True when the compile ended with exit code 0 within the wait and left a
// zelk.exe that can be read and is a whole image; the launcher's record then
// names it and the data source it was built from (launcher_record.h). The old
// launcher is set aside meanwhile (see rebuild_aside.h) and is back when the
// result is false; with none to put back, a half-written one is deleted. The whole compile
// runs in a job: one that outlasts the wait is ended, and so is one running
// when a console event ends the run. A compiler missing at its path is not
// started. Prints one line only when the chain cannot be started at all
// (no cmd.exe). The chain's output goes to the compile's log
// (compile_log.h). On false, `reason` holds the lines that say why:
// MissingCompilerLine's, or RebuildFailureLine's and the log's last lines.
bool RebuildLauncher(std::string& reason);
bool RebuildLauncher();

// The line that the rebuild warning adds to say why: the compile outlasted
// the wait; g++ could not run for a missing DLL (the chain's `exitCode`
// 0xC0000135); security software refused the compiler (exit code 225 or 226,
// as cmd.exe gives the error of a start it was refused) or the new zelk.exe
// (error 225 or 226 on opening it); "" when there is no more to say than
// that it failed.
std::string RebuildFailureLine(bool timedOut, unsigned long exitCode, unsigned long launcherError);

// The line for a compiler that is not at its path, which the rebuild then
// does not start.
std::string MissingCompilerLine();

// The command line that runs the compile through `interpreter` (cmd.exe).
std::wstring CompileCommandLine(const std::wstring& interpreter);
