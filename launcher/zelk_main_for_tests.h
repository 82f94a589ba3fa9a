// The launcher's command-line steps, for its tests: zelk_main.cpp compiled
// with its entry point renamed and an empty table.
#pragma once

#include <string>
#include <vector>

// The arguments of `line` as zelk finds them, by the C runtime's rules, the
// program's name first.
std::vector<std::wstring> ZelkArguments(const std::wstring& line);

// What follows the first `count` arguments of `line` and their blanks.
std::wstring ZelkTail(const std::wstring& line, int count);

// The command line zelk gives the program at `path` for `tail`; false when
// it refuses to start it.
bool ZelkCommandLine(const std::wstring& path, const std::wstring& tail, std::wstring& line);
