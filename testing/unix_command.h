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

// The Linux path of a Windows path, or "" when Wine cannot map it.
std::string UnixPathOf(const std::wstring& windowsPath);
