// Helpers for end-to-end tests: run an installed program in the sandbox with
// given standard input, capture its standard output through a file, and set
// up the fixed base directory as a user's install would leave it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "test_files.h"

// Where the test run staged the install step's files.
inline constexpr wchar_t kStageDir[] = L"D:\\stage";

// Runs `commandLine` with `input` as standard input; stores standard output
// in `output` and returns the exit code. Anything on standard error, or a run
// that does not end within two minutes, fails the current test.
int RunProgram(const std::wstring& commandLine, const std::string& input, std::string& output);

// A program started by StartProgram, running until FinishProgram. The job
// holds it and whatever it starts, for KillProgram.
struct RunningProgram {
  HANDLE process = nullptr;
  HANDLE thread = nullptr;  // its first thread while it is suspended
  HANDLE job = nullptr;
  std::wstring inPath;
  std::wstring outPath;
  std::wstring errPath;
};

// RunProgram in two halves, so that several runs can overlap or be killed.
// A program started `suspended` runs only after ResumeProgram, so that
// several can start at one moment.
RunningProgram StartProgram(const std::wstring& commandLine, const std::string& input,
                            bool suspended = false);
void ResumeProgram(RunningProgram& program);
int FinishProgram(RunningProgram& program, std::string& output);

// What the program has written to standard output so far.
std::string OutputSoFar(const RunningProgram& program);

// Ends the program at once, as a crash would, then whatever it started.
void KillProgram(RunningProgram& program);

// `commandLine` started with these standard handles, which it inherits, and
// CreateProcessW's `flags`; the caller closes both handles of the result. A
// start that fails fails the current test and gives null handles.
PROCESS_INFORMATION StartWithHandles(const std::wstring& commandLine, HANDLE input, HANDLE output,
                                     DWORD flags = 0);

// The installed zelk.exe started with `arguments` (after the program's
// path) and these standard handles, not waited for; null handles throw its
// output away. The caller closes the process handle.
PROCESS_INFORMATION StartZelk(const std::wstring& arguments, HANDLE input = nullptr,
                              HANDLE output = nullptr);

// Whether the process `pid` ends within `milliseconds`; one still running
// then is ended.
bool EndsWithin(DWORD pid, DWORD milliseconds);

// Removes `folder` by moving it aside and deleting it some clears later, so
// that the files made next never take over the file identities of its files.
void ClearFolder(const std::wstring& folder);

// The base directory emptied and holding the staged files: the programs and
// the launcher sources, as after an install.
void ResetBaseDir();

// The base directory gone, for the cases that need it missing.
void RemoveBaseDir();

// A program in the base directory, quoted for a command line.
std::wstring InBaseDir(const std::wstring& program);

// The closing prompt that ends every run of either program.
inline const std::string kClosingPrompt = "\r\n按 Enter 键退出...";

// Text as the C runtime writes it to a redirected standard output.
std::string Crlf(const std::string& text);

// Copies a file of the build tree (a Linux path, through Wine's Z: drive) to
// `target`, making its folders.
void CopyFromBuildTree(const char* linuxPath, const std::wstring& target);

// What testing/probe.cpp reports when started as `program` with `arguments`
// in `folder`.
std::string ProbeReport(const std::wstring& folder, const std::wstring& program,
                        const std::vector<std::string>& arguments);

std::wstring CurrentFolder();
