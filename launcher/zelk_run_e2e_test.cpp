// zelk running a console program as a user meets it: the job that ends the
// program with zelk, and the console zelk shares with it and leaves as it
// found it. The console cases run inside a real console: under `script`,
// Wine gives its programs one on the terminal.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_dir.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "program_map.h"
#include "rebuild.h"
#include "unix_command.h"
#include "utf8.h"
#include "zelk_e2e_test_support.h"

namespace {

const std::wstring kRunDir = L"D:\\zelk-run-test";
const std::wstring kProbe = kRunDir + L"\\probe_console.exe";
const std::wstring kPids = kRunDir + L"\\pids.txt";
const std::wstring kReport = kRunDir + L"\\report.txt";
const std::wstring kOutput = kRunDir + L"\\output.txt";

const wchar_t* const kProbeVariables[] = {
    L"ZELK_PROBE_OUT",           L"ZELK_PROBE_PIDS",   L"ZELK_PROBE_SPAWN", L"ZELK_PROBE_BREAKAWAY",
    L"ZELK_PROBE_CONSOLE_INPUT", L"ZELK_PROBE_CTRL_C", L"ZELK_PROBE_SLEEP", L"ZELK_PROBE_EXIT"};

// The probe, and a list long enough that printing it fills a pipe's buffer
// many times over.
ProgramMap RunMap() {
  ProgramMap map = {{L"probe", kProbe}};
  for (int i = 0; i < 2000; ++i) {
    const std::wstring name = L"entry-" + std::to_wstring(i);
    map.push_back({name, kRunDir + L"\\programs\\" + name + L".exe"});
  }
  return map;
}

// A file for zelk's output that it inherits.
HANDLE InheritedFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The process ids the probes wrote, once there are `count` of them or zelk
// has ended.
std::vector<DWORD> WaitForPids(size_t count, HANDLE zelk) {
  std::vector<DWORD> pids;
  for (int attempt = 0; attempt < 600 && pids.size() < count; ++attempt) {
    const bool ended = WaitForSingleObject(zelk, 50) == WAIT_OBJECT_0;
    pids.clear();
    const std::string text = ReadFileBytes(kPids);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      pids.push_back(static_cast<DWORD>(std::stoul(text.substr(start, end - start))));
    }
    if (ended) break;
  }
  return pids;
}

DWORD ExitCode(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

void ClearProbeVariables() {
  for (const wchar_t* name : kProbeVariables) SetEnvironmentVariableW(name, nullptr);
}

class RunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetBaseDir();
    CreateDirectoryW(kRunDir.c_str(), nullptr);
    CopyFromBuildTree(ZELK_PROBE_CONSOLE, kProbe);
    ASSERT_TRUE(WriteDataSource(kDataSourceFile, RunMap()));
    ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
  }

  void SetUp() override {
    DeleteFileW(kPids.c_str());
    DeleteFileW(kReport.c_str());
  }

  void TearDown() override { ClearProbeVariables(); }
};

// A program that starts its own child outside the job (installers, updaters,
// browser sandboxes do) works as when started directly; whatever else it
// starts still ends with zelk.
TEST_F(RunTest, AChildMayLeaveTheJobExplicitly) {
  SetEnvironmentVariableW(L"ZELK_PROBE_OUT", kReport.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_PIDS", kPids.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_SLEEP", L"60");
  SetEnvironmentVariableW(L"ZELK_PROBE_SPAWN", L"60");
  SetEnvironmentVariableW(L"ZELK_PROBE_BREAKAWAY", L"1");
  HANDLE output = InheritedFile(kOutput);
  PROCESS_INFORMATION zelk = StartZelk(L" probe", nullptr, output);
  CloseHandle(output);
  const std::vector<DWORD> pids = WaitForPids(2, zelk.hProcess);
  ASSERT_EQ(pids.size(), 2u) << "zelk ended with " << ExitCode(zelk.hProcess)
                             << " (90: the probe could not start its child)";
  TerminateProcess(zelk.hProcess, 1);
  WaitForSingleObject(zelk.hProcess, INFINITE);
  CloseHandle(zelk.hProcess);
  EXPECT_TRUE(EndsWithin(pids[0], 10000)) << "the program ends with zelk";
  EXPECT_FALSE(EndsWithin(pids[1], 1000)) << "its child that left the job goes on";
}

// The half that runs inside a console, with the launcher the suite built.
// Ctrl+C goes to every process of the console: this test's own handler
// keeps the test running, and zelk does not inherit it.
BOOL WINAPI KeepRunning(DWORD event) { return event == CTRL_C_EVENT; }

// The console's input handle, for zelk to inherit as its standard input.
HANDLE ConsoleInput() {
  HANDLE input = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE), GetCurrentProcess(), &input,
                  0, TRUE, DUPLICATE_SAME_ACCESS);
  return input;
}

// Ctrl+C while zelk prints the list or a name's candidates: zelk ends, and
// the console has its code page again. zelk writes into a pipe that nobody
// reads, so it is still printing when Ctrl+C comes.
TEST(LauncherRunChild, DISABLED_CtrlCWhilePrintingLeavesTheCodePageAsFound) {
  ASSERT_TRUE(SetConsoleCtrlHandler(KeepRunning, TRUE));
  for (const wchar_t* arguments : {L"", L" entry"}) {
    ASSERT_TRUE(SetConsoleOutputCP(437));
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 4096));
    PROCESS_INFORMATION zelk = StartZelk(arguments, nullptr, write);
    CloseHandle(write);
    for (int attempt = 0; attempt < 400 && GetConsoleOutputCP() != CP_UTF8; ++attempt) Sleep(25);
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8)) << "zelk prints in UTF-8";
    Sleep(200);
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const bool ended = WaitForSingleObject(zelk.hProcess, 20000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "Ctrl+C ends zelk";
    EXPECT_EQ(GetConsoleOutputCP(), 437u) << "after Ctrl+C in zelk" << ToUtf8(arguments);
    if (!ended) TerminateProcess(zelk.hProcess, 1);
    CloseHandle(zelk.hProcess);
    CloseHandle(read);
  }
  SetConsoleCtrlHandler(KeepRunning, FALSE);
}

// Ctrl+C while a program runs is the program's: it handles it and goes on,
// and zelk returns its exit code.
TEST(LauncherRunChild, DISABLED_CtrlCWhileAProgramRunsIsTheProgramsToHandle) {
  ASSERT_TRUE(SetConsoleCtrlHandler(KeepRunning, TRUE));
  DeleteFileW(kPids.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_OUT", kReport.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_PIDS", kPids.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_SLEEP", L"60");
  SetEnvironmentVariableW(L"ZELK_PROBE_CTRL_C", L"7");
  HANDLE output = InheritedFile(kOutput);
  PROCESS_INFORMATION zelk = StartZelk(L" probe", nullptr, output);
  CloseHandle(output);
  EXPECT_EQ(WaitForPids(1, zelk.hProcess).size(), 1u) << "the program started";
  EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_EQ(WaitForSingleObject(zelk.hProcess, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCode(zelk.hProcess), 7u) << "the program's exit code after its Ctrl+C";
  TerminateProcess(zelk.hProcess, 1);
  CloseHandle(zelk.hProcess);
  ClearProbeVariables();
  SetConsoleCtrlHandler(KeepRunning, FALSE);
}

// A program that leaves the console's input in another code page or mode
// (raw input, UTF-8) does not leave it so for the user's shell.
TEST(LauncherRunChild, DISABLED_TheConsoleInputIsAsFoundAfterAProgram) {
  HANDLE input = ConsoleInput();
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(input, &mode));
  ASSERT_TRUE(SetConsoleCP(437));
  ASSERT_TRUE(SetConsoleOutputCP(437));
  SetEnvironmentVariableW(L"ZELK_PROBE_OUT", kReport.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_CONSOLE_INPUT", L"1");
  HANDLE output = InheritedFile(kOutput);
  PROCESS_INFORMATION zelk = StartZelk(L" probe", input, output);
  CloseHandle(output);
  EXPECT_EQ(WaitForSingleObject(zelk.hProcess, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCode(zelk.hProcess), 0u);
  CloseHandle(zelk.hProcess);
  EXPECT_EQ(GetConsoleCP(), 437u) << "the input code page";
  DWORD after = 0;
  EXPECT_TRUE(GetConsoleMode(input, &after));
  EXPECT_EQ(after, mode) << "the input mode";
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "the output code page";
  SetConsoleMode(input, mode);
  CloseHandle(input);
  ClearProbeVariables();
}

// The test process has no console of its own; under `script` Wine has a
// terminal and so a console.
TEST_F(RunTest, InARealConsole) {
  if (UnixPathOf(kRunDir).empty()) GTEST_SKIP() << "needs Wine";
  const std::wstring log = kRunDir + L"\\console.log";
  const int code = RunThisProgramInConsole("LauncherRunChild.DISABLED_*", log, kRunDir);
  EXPECT_EQ(code, 0) << "the runs inside a console failed:\n" << ReadFileBytes(log);
}

}  // namespace

// With LauncherTest's probes: the job that ends a console program and what
// it starts with zelk, and the code page the program sees and zelk leaves.
namespace zelk_e2e {
namespace {

const wchar_t kCodePageFile[] = L"D:\\zelk-launcher-test\\codepage.txt";

TEST_F(LauncherTest, ConsoleProgramAndWhatItStartsDieWithZelk) {
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_PIDS", kPids);
  SetVariable("ZELK_PROBE_SLEEP", L"60");
  SetVariable("ZELK_PROBE_SPAWN", L"60");
  PROCESS_INFORMATION zelk = StartZelk(L" probe");
  const std::vector<DWORD> pids = WaitForPids(2);
  ASSERT_EQ(pids.size(), 2u);
  TerminateProcess(zelk.hProcess, 1);
  WaitForSingleObject(zelk.hProcess, INFINITE);
  CloseHandle(zelk.hProcess);
  EXPECT_TRUE(EndsWithin(pids[0], 10000)) << "the program";
  EXPECT_TRUE(EndsWithin(pids[1], 10000)) << "the program it started";
}

TEST_F(LauncherTest, WhatAConsoleProgramLeavesRunningOutlivesItsNormalEnd) {
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_PIDS", kPids);
  SetVariable("ZELK_PROBE_SPAWN", L"60");
  std::string output;
  EXPECT_EQ(RunZelk(L" probe", output), 0);
  const std::vector<DWORD> pids = WaitForPids(2);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_FALSE(EndsWithin(pids[1], 1000));
}

TEST_F(LauncherTest, StartsProgramsWhenZelkItselfRunsInAJob) {
  // Our own job holds the launcher; the program still starts and zelk
  // still returns its exit code, with a nested job or without one.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  ASSERT_TRUE(job);
  std::wstring commandLine = InBaseDir(L"zelk.exe") + L" probe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_EXIT", L"5");
  ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                             &process));
  EXPECT_TRUE(AssignProcessToJobObject(job, process.hProcess));
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(job);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(ReadFileBytes(kReport), ProbeReport(kWorkDir, kConsoleProbe, {}));
}

// The half that runs inside a console, with the launcher the suite built:
// zelk prints in UTF-8, the program it starts sees the user's code page, and
// the console keeps it after zelk has ended, also after an error.
TEST(LauncherConsoleChild, DISABLED_InAConsole) {
  ASSERT_TRUE(SetConsoleOutputCP(437));
  SetVariable("ZELK_PROBE_CODEPAGE", kCodePageFile);
  std::string output;
  EXPECT_EQ(RunZelk(L" 编辑", output), 0);
  EXPECT_EQ(output.substr(0, output.find("\r\n")), "匹配到: 编辑器-新版");
  EXPECT_EQ(ReadFileBytes(kCodePageFile), "437") << "the program's code page";
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "after a run";
  EXPECT_EQ(RunZelk(L" gone", output), 1);
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "after an error";
  EXPECT_EQ(RunZelk(L"", output), 0);
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "after the list";
}

// The test process has no console of its own; under `script` Wine has a
// terminal and so a console.
TEST_F(LauncherTest, ProgramsSeeTheUsersCodePageAndZelkLeavesItAsFound) {
  if (UnixPathOf(kTestDir).empty()) GTEST_SKIP() << "needs Wine";
  DeleteFileW(kCodePageFile);
  const std::wstring log = kTestDir + L"\\console.log";
  const int code =
      RunThisProgramInConsole("LauncherConsoleChild.DISABLED_InAConsole", log, kTestDir);
  EXPECT_EQ(code, 0) << "the run inside a console failed:\n" << ReadFileBytes(log);
}

}  // namespace
}  // namespace zelk_e2e
