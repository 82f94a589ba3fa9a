// zelk-plus in a real console: escape sequences and UTF-8 output are turned
// on for the run and the console's old mode and code page are back once the
// program has ended; with
// output redirected the console is not touched.
//
// The test process under ctest has no console, so it runs its own second
// half under `script`, which gives Wine a terminal and so a console.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "e2e_support.h"
#include "unix_command.h"
#include "utf8.h"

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
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process = {};
  std::wstring line = InBaseDir(L"zelk-plus.exe") + L" -h";
  ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process));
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

// The half that runs inside a console.
TEST(ConsoleModeChild, DISABLED_InAConsole) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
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
  HANDLE file = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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

TEST(ConsoleModeTest, EscapeSequencesOnForTheRunThenTheOldMode) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string selfUnix = UnixPathOf(self);
  if (selfUnix.empty()) GTEST_SKIP() << "needs Wine";
  const std::wstring log = TempFile(L"con");
  const std::string command = "wine '" + selfUnix +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter=ConsoleModeChild.DISABLED_InAConsole";
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const int code = RunUnixCommand({"script", "-qec", command, UnixPathOf(log)}, temp);
  EXPECT_EQ(code, 0) << "the run inside a console failed:\n" << Readable(ReadFileBytes(log));
  DeleteFileW(log.c_str());
}

}  // namespace
