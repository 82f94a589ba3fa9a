// zelk-plus in a real console: escape sequences and UTF-8 output are turned
// on for the run and the console's old mode and code page are back once the
// program has ended, Ctrl+C included; with output redirected the console is
// not touched and the closing pause does not wait.
//
// The test process under ctest has no console, so it runs its own second
// half under `script`, which gives Wine a terminal and so a console.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base_dir.h"
#include "command_test_support.h"
#include "console.h"
#include "e2e_support.h"
#include "process_start.h"
#include "unix_command.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

// The terminal's log without its escape sequences, for a failure message.
std::string Readable(const std::string& log) {
  std::string text;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '\x1b' && i + 1 < log.size() && log[i + 1] == '[') {
      i += 2;
      while (i < log.size() && !isalpha(static_cast<unsigned char>(log[i]))) ++i;
      if (i < log.size() && log[i] == 'C') text += ' ';  // the terminal moves over blanks
    } else if (log[i] != '\r') {
      text += log[i];
    }
  }
  return text;
}

DWORD OutputMode(HANDLE console) {
  DWORD mode = 0;
  EXPECT_TRUE(GetConsoleMode(console, &mode));
  return mode;
}

// Runs `zelk-plus -h` with `output` as standard output and a pipe as input,
// calls `whilePaused` once `paused` holds during the closing pause, answers
// the pause, and waits for the end.
void RunPaused(HANDLE output, const std::function<bool()>& paused,
               const std::function<void()>& whilePaused) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process =
      StartWithHandles(InBaseDir(L"zelk-plus.exe") + L" -h", readEnd, output);
  ASSERT_TRUE(process.hProcess);
  CloseHandle(readEnd);
  for (int i = 0; i < 600 && !paused(); ++i) Sleep(50);
  EXPECT_TRUE(paused()) << "zelk-plus did not reach its closing pause";
  whilePaused();
  DWORD written = 0;
  WriteFile(writeEnd, "\n", 1, &written, nullptr);
  CloseHandle(writeEnd);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

// zelk-plus started with `arguments` and `console` as its output, inside a
// job of the test's that holds the run and everything it starts, so what
// outlives it shows and is ended with the case. Its input is an open pipe
// that never gives a character.
struct RunInJob {
  PROCESS_INFORMATION process = {};
  HANDLE job = nullptr;
  HANDLE input = nullptr;  // the pipe's write end, kept open
};

RunInJob StartInJob(const std::wstring& arguments, HANDLE console) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  RunInJob run;
  HANDLE readEnd = nullptr;
  EXPECT_TRUE(CreatePipe(&readEnd, &run.input, &inherit, 0));
  SetHandleInformation(run.input, HANDLE_FLAG_INHERIT, 0);
  run.process =
      StartWithHandles(InBaseDir(L"zelk-plus.exe") + arguments, readEnd, console, CREATE_SUSPENDED);
  CloseHandle(readEnd);
  run.job = CreateJobObjectW(nullptr, nullptr);
  EXPECT_TRUE(AssignProcessToJobObject(run.job, run.process.hProcess));
  ResumeThread(run.process.hThread);
  return run;
}

void EndRunInJob(RunInJob& run) {
  TerminateJobObject(run.job, 1);
  CloseHandle(run.job);
  CloseHandle(run.input);
  CloseHandle(run.process.hProcess);
  CloseHandle(run.process.hThread);
}

// The half that runs inside a console.
TEST(ConsoleModeChild, DISABLED_InAConsole) {
  // Run first in a fresh sandbox, it must not rely on another test's install.
  ResetBaseDir();
  HANDLE console = OpenInheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  const DWORD before = OutputMode(console) & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  ASSERT_TRUE(SetConsoleMode(console, before));
  ASSERT_TRUE(SetConsoleOutputCP(437));

  RunPaused(
      console, [&] { return (OutputMode(console) & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0; },
      [&] {
        EXPECT_EQ(OutputMode(console), before | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        EXPECT_EQ(GetConsoleOutputCP(), 65001u);
      });
  EXPECT_EQ(OutputMode(console), before) << "the old mode is back after the run";
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "the old code page is back after the run";

  // Output to a file: the console is left alone the whole time.
  const std::wstring outPath = TempFile(L"out");
  HANDLE file = OpenInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  RunPaused(
      file,
      [&] {
        const std::string text = ReadFileBytes(outPath);
        return text.size() >= kClosingPrompt.size() &&
               text.compare(text.size() - kClosingPrompt.size(), std::string::npos,
                            kClosingPrompt) == 0;
      },
      [&] { EXPECT_EQ(OutputMode(console), before); });
  CloseHandle(file);
  DeleteFileW(outPath.c_str());
  EXPECT_EQ(OutputMode(console), before);
  CloseHandle(console);
}

BOOL WINAPI LiveOn(DWORD) { return TRUE; }

bool ScreenHas(HANDLE console, const std::wstring& text) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return false;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  std::wstring screen(cells, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(console, &screen[0], cells, COORD{0, 0}, &read);
  return screen.find(text) != std::wstring::npos;
}

// Ctrl+C, once at the closing pause and once while the compile is waited
// for, ends the run the system's way, with the console put back first.
TEST(ConsoleModeChild, DISABLED_CtrlCPutsTheConsoleBack) {
  ASSERT_TRUE(SetConsoleCtrlHandler(LiveOn, TRUE)) << "the test itself must outlive the event";
  HANDLE console = OpenInheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  const DWORD before = OutputMode(console) & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  const std::wstring app = std::wstring(kProgramDir) + L"\\myapp.exe";
  struct Case {
    const char* moment;
    std::wstring arguments;
    const wchar_t* compiler;
  };
  const Case cases[] = {
      {"at the closing pause", L" -h", nullptr},
      {"during the compile", L" " + app, L"sleep:60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    ASSERT_TRUE(SetConsoleMode(console, before));
    ASSERT_TRUE(SetConsoleOutputCP(437));
    ResetCommandTest();
    MakeProgram(app);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", c.compiler);

    RunInJob run = StartInJob(c.arguments, console);
    ASSERT_TRUE(run.process.hProcess);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    const auto reached = [&] {
      return c.compiler ? !CompilerLog().empty() : ScreenHas(console, L"Enter");
    };
    for (int i = 0; i < 600 && !reached(); ++i) Sleep(50);
    EXPECT_TRUE(reached());
    EXPECT_EQ(OutputMode(console), before | ENABLE_VIRTUAL_TERMINAL_PROCESSING);

    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(WaitForSingleObject(run.process.hProcess, 30000), WAIT_OBJECT_0)
        << "Ctrl+C did not end the run";
    // The compiler left running ends before the console is looked at.
    TerminateJobObject(run.job, 1);
    EXPECT_EQ(OutputMode(console), before) << "the old mode is back";
    EXPECT_EQ(GetConsoleOutputCP(), 437u) << "the old code page is back";
    EndRunInJob(run);
  }
  CloseHandle(console);
}

DWORD ActiveProcesses(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
  EXPECT_TRUE(QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info,
                                        sizeof(info), nullptr));
  return info.ActiveProcesses;
}

std::vector<std::wstring> AsideCopies() {
  std::vector<std::wstring> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kBaseDir))) {
    const std::wstring name = entry.path().filename().wstring();
    if (name != L"zelk.exe" && name.rfind(L"zelk.exe", 0) == 0) names.push_back(name);
  }
  return names;
}

// Ctrl+C while a slow compile that will fail runs, with the launcher moved
// out of its way: the run must put the launcher back and take the compile
// down with it, or zelk is gone until the next rebuild.
TEST(ConsoleModeChild, DISABLED_CtrlCDuringTheCompileKeepsTheLauncher) {
  ASSERT_TRUE(SetConsoleCtrlHandler(LiveOn, TRUE)) << "the test itself must outlive the event";
  HANDLE console = OpenInheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  ResetCommandTest();
  const std::wstring first = std::wstring(kProgramDir) + L"\\first.exe";
  const std::wstring second = std::wstring(kProgramDir) + L"\\second.exe";
  MakeProgram(first);
  MakeProgram(second);
  const std::wstring launcher = std::wstring(kBaseDir) + L"\\zelk.exe";
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"succeed");
  std::string output;
  ASSERT_EQ(RunZelkPlus(first, output), 0);
  const std::string oldLauncher = ReadFileBytes(launcher);
  ASSERT_FALSE(oldLauncher.empty());
  ClearCompilerLog();

  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"sleep:60,fail");
  RunInJob run = StartInJob(L" " + second, console);
  ASSERT_TRUE(run.process.hProcess);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  for (int i = 0; i < 600 && CompilerLog().empty(); ++i) Sleep(50);
  EXPECT_FALSE(CompilerLog().empty()) << "the compile did not start";
  EXPECT_GE(ActiveProcesses(run.job), 3u) << "zelk-plus, cmd.exe and g++";

  EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_EQ(WaitForSingleObject(run.process.hProcess, 30000), WAIT_OBJECT_0)
      << "Ctrl+C did not end the run";
  EXPECT_EQ(ReadFileBytes(launcher), oldLauncher) << "the launcher is back";
  EXPECT_EQ(AsideCopies(), std::vector<std::wstring>());
  // The job's count of processes drops a moment after the last has ended.
  for (int i = 0; i < 100 && ActiveProcesses(run.job) != 0; ++i) Sleep(50);
  EXPECT_EQ(ActiveProcesses(run.job), 0u) << "the compile outlived the run";
  EndRunInJob(run);
  CloseHandle(console);
}

// Wine raises no Ctrl+Break for other processes and no close, logoff or
// shutdown event at all: the handler's part for them is called directly.
TEST(ConsoleModeChild, DISABLED_EveryConsoleEventPutsTheConsoleBack) {
  HANDLE output = OpenInheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  const HANDLE previousOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  const DWORD before = OutputMode(output) & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  for (DWORD event :
       {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    ASSERT_TRUE(SetConsoleMode(output, before));
    ASSERT_TRUE(SetConsoleOutputCP(437));
    SetUpConsole();
    EXPECT_EQ(GetConsoleOutputCP(), 65001u);
    EXPECT_EQ(OutputMode(output), before | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    EXPECT_FALSE(HandleConsoleEvent(event)) << "the default handling must go on";
    EXPECT_EQ(OutputMode(output), before);
    EXPECT_EQ(GetConsoleOutputCP(), 437u);
    RestoreConsole();
  }
  SetStdHandle(STD_OUTPUT_HANDLE, previousOutput);
  CloseHandle(output);
}

// Runs the named half of this program inside a console under `script`.
void RunInConsole(const char* test) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  if (UnixPathOf(temp).empty()) GTEST_SKIP() << "needs Wine";
  const std::wstring log = TempFile(L"con");
  const int code = RunThisProgramInConsole(std::string("ConsoleModeChild.") + test, log, temp);
  EXPECT_EQ(code, 0) << "the run inside a console failed:\n" << Readable(ReadFileBytes(log));
  DeleteFileW(log.c_str());
}

TEST(ConsoleModeTest, EscapeSequencesOnForTheRunThenTheOldMode) {
  RunInConsole("DISABLED_InAConsole");
}

TEST(ConsoleModeTest, CtrlCPutsTheConsoleBack) { RunInConsole("DISABLED_CtrlCPutsTheConsoleBack"); }

TEST(ConsoleModeTest, CtrlCDuringTheCompileKeepsTheLauncher) {
  RunInConsole("DISABLED_CtrlCDuringTheCompileKeepsTheLauncher");
}

TEST(ConsoleModeTest, EveryConsoleEventPutsTheConsoleBack) {
  RunInConsole("DISABLED_EveryConsoleEventPutsTheConsoleBack");
}

// Output into a file or pipe: the prompt is still written, but nobody sees
// it, so the run does not wait; input an open pipe would wait for ever.
TEST(ConsoleModeTest, ClosingPauseWaitsOnlyForAConsole) {
  ResetBaseDir();
  for (const wchar_t* program :
       {L"zelk-plus.exe --list", L"zelk-plus.exe -h", L"zelk-path.exe --help"}) {
    SCOPED_TRACE(ToUtf8(program));
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    const std::wstring outPath = TempFile(L"out");
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring line = L"\"" + std::wstring(kBaseDir) + L"\\" + program;
    line.insert(line.find(L".exe") + 4, L"\"");
    PROCESS_INFORMATION process = StartWithHandles(line, readEnd, out);
    ASSERT_TRUE(process.hProcess);
    CloseHandle(readEnd);
    CloseHandle(out);
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "waited for input with nobody to see the prompt";
    if (!ended) TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    const std::string text = ReadFileBytes(outPath);
    EXPECT_GE(text.size(), kClosingPrompt.size());
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), kClosingPrompt.size())),
              kClosingPrompt);
    CloseHandle(writeEnd);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    DeleteFileW(outPath.c_str());
  }
}

}  // namespace
