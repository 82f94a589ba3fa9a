// The test programs' exit code: ctest reads 77 as "Skipped", so a run in
// which a test skipped and none failed must not end with 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "process_start.h"
#include "test_files.h"
#include "unix_command.h"

namespace {

// Run only by the test below, each on its own or with another.
TEST(TestMainChild, DISABLED_Passes) {}
TEST(TestMainChild, DISABLED_Skips) { GTEST_SKIP() << "skipped on purpose"; }
TEST(TestMainChild, DISABLED_Fails) { FAIL() << "failed on purpose"; }
TEST(TestMainChild, DISABLED_Hangs) { Sleep(300000); }
// Ended halfway, as from outside or by a crash of Wine's server, with a code
// that would pass or skip: testing/googletest_entry_test.sh.
TEST(TestMainChild, DISABLED_EndsItselfWithZero) { TerminateProcess(GetCurrentProcess(), 0); }
TEST(TestMainChild, DISABLED_EndsItselfWithTheSkipCode) {
  TerminateProcess(GetCurrentProcess(), 77);
}

DWORD ExitCodeWithFilter(const std::string& filter) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring line = L"\"" + std::wstring(self) +
                            L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                            std::wstring(filter.begin(), filter.end());
  HANDLE nul = OpenInheritable(L"NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  STARTUPINFOW startup = WithStandardHandles(nul, nul, nul);
  PROCESS_INFORMATION process = {};
  DWORD code = 0xFFFFFFFF;
  if (StartChildProcess(nullptr, line, 0, nullptr, startup, process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(nul);
  return code;
}

TEST(TestMainTest, ASkipWithoutAFailureEndsWithTheSkipCode) {
  const struct {
    const char* filter;
    DWORD code;
  } cases[] = {
      {"TestMainChild.DISABLED_Passes", 0},
      {"TestMainChild.DISABLED_Skips", 77},
      {"TestMainChild.DISABLED_Passes:TestMainChild.DISABLED_Skips", 77},
      {"TestMainChild.DISABLED_Skips:TestMainChild.DISABLED_Fails", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ExitCodeWithFilter(c.filter), c.code) << c.filter;
}

// A run in a console that outlasts its time is ended, and its log says what
// was still running; one that ends in time keeps its own exit code.
TEST(ConsoleRunTest, ARunPastItsTimeIsEndedWithWhatStillRan) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  if (UnixPathOf(temp).empty()) GTEST_SKIP() << "needs Wine";
  const std::wstring log = std::wstring(temp) + L"console-run.log";
  EXPECT_EQ(RunThisProgramInConsole("TestMainChild.DISABLED_Fails", log, temp), 1);
  EXPECT_EQ(ReadFileBytes(log).find("still running"), std::string::npos);
  EXPECT_NE(RunThisProgramInConsole("TestMainChild.DISABLED_Hangs", log, temp, 3), 0);
  const std::string seen = ReadFileBytes(log);
  EXPECT_NE(seen.find("[still running after 3 s:]"), std::string::npos) << seen;
  EXPECT_NE(seen.find("test_main_test.exe"), std::string::npos) << seen;
  DeleteFileW(log.c_str());
}

}  // namespace
