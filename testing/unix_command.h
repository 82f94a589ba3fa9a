// Running a Linux program from a Windows program under Wine and waiting for
// its exit code. CreateProcessW of a Linux binary neither waits nor returns
// the code; ntdll's private spawn entry point does both.
#pragma once

#include <string>
#include <vector>

// The exit code of `argv` (argv[0] looked up on the Linux PATH), run in the
// Linux folder that holds the Windows folder `windowsDir`; -1 when it cannot
// be started or when not running under Wine.
int RunUnixCommand(const std::vector<std::string>& argv, const std::wstring& windowsDir);

// Runs this test program again, only the tests `filter` names, inside a real
// console: under `script`, Wine gives a program on a terminal one. Its output
// goes to the Windows file `log`. A run still going after `seconds` is ended,
// after the log has been given its processes and where each thread waits.
// The program's exit code, or -1 as RunUnixCommand.
int RunThisProgramInConsole(const std::string& filter, const std::wstring& log,
                            const std::wstring& windowsDir, int seconds = 120);

// Runs the Windows program `program` with `arguments` (as /bin/sh reads
// them) in a new Wine process whose data Linux limits to `limitKb` kilobytes,
// as a job's memory limit would on Windows, which Wine does not keep. Its
// standard output and error go to the Windows files `output` and `errors`,
// its standard input is empty. Its exit code, or -1 as RunUnixCommand.
int RunWithDataLimit(const std::wstring& program, const std::string& arguments, int limitKb,
                     const std::wstring& output, const std::wstring& errors,
                     const std::wstring& windowsDir);

// The Linux path of a Windows path, or "" when Wine cannot map it.
std::string UnixPathOf(const std::wstring& windowsPath);
