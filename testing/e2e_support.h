// Helpers for end-to-end tests: run an installed program in the sandbox with
// given standard input, capture its standard output through a file, and set
// up the fixed base directory as a user's install would leave it.
#pragma once

#include <string>

// Where the test run staged the install step's files.
inline constexpr wchar_t kStageDir[] = L"D:\\stage";

// Runs `commandLine` with `input` as standard input; stores standard output
// in `output` and returns the exit code. Anything on standard error, or a run
// that does not end within two minutes, fails the current test.
int RunProgram(const std::wstring& commandLine, const std::string& input, std::string& output);

// The base directory emptied and holding the staged files: the programs and
// the launcher sources, as after an install.
void ResetBaseDir();

// The base directory gone, for the cases that need it missing.
void RemoveBaseDir();

std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);

// A program in the base directory, quoted for a command line.
std::wstring InBaseDir(const std::wstring& program);

// The closing prompt that ends every run of either program.
inline const std::string kClosingPrompt = "\r\n按 Enter 键退出...";

// Text as the C runtime writes it to a redirected standard output.
std::string Crlf(const std::string& text);
