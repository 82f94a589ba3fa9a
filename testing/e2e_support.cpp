#include "e2e_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base_dir.h"
#include "process_start.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

RunningProgram Start(const std::wstring& commandLine, const std::string& input, bool inJob,
                     bool suspended) {
  RunningProgram program;
  program.inPath = TempFile(L"in");
  program.outPath = TempFile(L"out");
  program.errPath = TempFile(L"err");
  WriteFileBytes(program.inPath, input);
  HANDLE in = OpenInheritable(program.inPath, GENERIC_READ, OPEN_EXISTING);
  HANDLE out = OpenInheritable(program.outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = OpenInheritable(program.errPath, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup = WithStandardHandles(in, out, err);
  PROCESS_INFORMATION process = {};
  const BOOL started = StartChildProcess(nullptr, commandLine, inJob ? CREATE_SUSPENDED : 0,
                                         nullptr, startup, process);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    ADD_FAILURE() << "cannot start program, error " << GetLastError();
  } else {
    if (inJob) {
      program.job = CreateJobObjectW(nullptr, nullptr);
      EXPECT_TRUE(program.job && AssignProcessToJobObject(program.job, process.hProcess));
    }
    program.process = process.hProcess;
    program.thread = process.hThread;
    if (!suspended) ResumeProgram(program);
  }
  return program;
}

}  // namespace

RunningProgram StartProgram(const std::wstring& commandLine, const std::string& input,
                            bool suspended) {
  return Start(commandLine, input, true, suspended);
}

void ResumeProgram(RunningProgram& program) {
  if (!program.thread) return;
  ResumeThread(program.thread);
  CloseHandle(program.thread);
  program.thread = nullptr;
}

int FinishProgram(RunningProgram& program, std::string& output) {
  ResumeProgram(program);
  DWORD code = 0xFFFFFFFF;
  if (program.process) {
    if (WaitForSingleObject(program.process, 120000) != WAIT_OBJECT_0) {
      TerminateProcess(program.process, 99);
      WaitForSingleObject(program.process, INFINITE);
      ADD_FAILURE() << "program did not end within two minutes";
    }
    GetExitCodeProcess(program.process, &code);
    CloseHandle(program.process);
    program.process = nullptr;
  }
  if (program.job) CloseHandle(program.job);
  program.job = nullptr;
  output = ReadFileBytes(program.outPath);
  EXPECT_EQ(ReadFileBytes(program.errPath), "") << "nothing may be written to standard error";
  DeleteFileW(program.inPath.c_str());
  DeleteFileW(program.outPath.c_str());
  DeleteFileW(program.errPath.c_str());
  return static_cast<int>(code);
}

std::string OutputSoFar(const RunningProgram& program) { return ReadFileBytes(program.outPath); }

void KillProgram(RunningProgram& program) {
  if (!program.process) return;
  TerminateProcess(program.process, 99);
  WaitForSingleObject(program.process, INFINITE);
  if (program.job) TerminateJobObject(program.job, 99);
}

PROCESS_INFORMATION StartWithHandles(const std::wstring& commandLine, HANDLE input, HANDLE output,
                                     DWORD flags) {
  STARTUPINFOW startup = WithStandardHandles(input, output, output);
  PROCESS_INFORMATION process = {};
  if (!StartChildProcess(nullptr, commandLine, flags, nullptr, startup, process)) {
    ADD_FAILURE() << "cannot start " << ToUtf8(commandLine) << ", error " << GetLastError();
  }
  return process;
}

PROCESS_INFORMATION StartZelk(const std::wstring& arguments, HANDLE input, HANDLE output) {
  PROCESS_INFORMATION process = StartWithHandles(InBaseDir(L"zelk.exe") + arguments, input, output);
  CloseHandle(process.hThread);
  return process;
}

bool EndsWithin(DWORD pid, DWORD milliseconds) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  if (!process) return true;
  const bool ended = WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  return ended;
}

int RunProgram(const std::wstring& commandLine, const std::string& input, std::string& output) {
  RunningProgram program = Start(commandLine, input, false, false);
  return FinishProgram(program, output);
}

namespace {

// Where cleared folders wait before they are deleted. Linux gives a new file
// the inode number freed last, and Wine knows a file by that number, so a
// program copied right after a delete could be taken for the one deleted,
// which may have run a moment ago. Folders kept here hold their numbers
// until several clears later.
const wchar_t kTrashDir[] = L"D:\\zelk-test-trash";
const int kTrashKept = 8;

// Deletes a folder and everything in it; through the long form of the path,
// because tests make folders deeper than MAX_PATH.
void DeleteTree(const std::wstring& longPath) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((longPath + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = longPath + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(longPath.c_str());
}

}  // namespace

void ClearFolder(const std::wstring& folder) {
  std::error_code ignored;
  if (!fs::exists(fs::path(folder), ignored)) return;
  // Numbered in turn across test programs, which take turns on these folders.
  std::vector<std::pair<int, fs::path>> kept;
  int newest = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kTrashDir), ignored)) {
    kept.push_back({_wtoi(entry.path().filename().c_str()), entry.path()});
    newest = std::max(newest, kept.back().first);
  }
  for (const auto& [number, path] : kept) {
    if (number <= newest + 1 - kTrashKept) DeleteTree(L"\\\\?\\" + path.wstring());
  }
  fs::create_directories(fs::path(kTrashDir), ignored);
  fs::rename(fs::path(folder), fs::path(kTrashDir) / std::to_wstring(newest + 1), ignored);
  // A folder that cannot move, such as one holding an open file, goes at once.
  if (fs::exists(fs::path(folder), ignored)) DeleteTree(L"\\\\?\\" + folder);
}

void RemoveBaseDir() {
  ClearFolder(kBaseDir);
  ASSERT_FALSE(fs::exists(fs::path(kBaseDir)));
}

void ResetBaseDir() {
  RemoveBaseDir();
  fs::create_directories(fs::path(kBaseDir));
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kStageDir))) {
    fs::copy(entry.path(), fs::path(kBaseDir) / entry.path().filename(),
             fs::copy_options::recursive);
  }
}

std::wstring InBaseDir(const std::wstring& program) {
  return L"\"" + std::wstring(kBaseDir) + L"\\" + program + L"\"";
}

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void CopyFromBuildTree(const char* linuxPath, const std::wstring& target) {
  std::wstring source = L"Z:" + FromUtf8(linuxPath);
  for (wchar_t& c : source) {
    if (c == L'/') c = L'\\';
  }
  for (size_t slash = target.find(L'\\', 3); slash != std::wstring::npos;
       slash = target.find(L'\\', slash + 1)) {
    CreateDirectoryW(target.substr(0, slash).c_str(), nullptr);
  }
  ASSERT_TRUE(CopyFileW(source.c_str(), target.c_str(), FALSE)) << ToUtf8(target);
}

std::string ProbeReport(const std::wstring& folder, const std::wstring& program,
                        const std::vector<std::string>& arguments) {
  std::string report = "cwd=" + ToUtf8(folder) + "\n[" + ToUtf8(program) + "]\n";
  for (const std::string& argument : arguments) report += "[" + argument + "]\n";
  return report;
}

std::wstring CurrentFolder() {
  wchar_t folder[32768];
  return std::wstring(folder, GetCurrentDirectoryW(32768, folder));
}
