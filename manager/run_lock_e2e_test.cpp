// Adds that run at the same time take turns on the run lock, so none is lost;
// so does a run of any session or account; a run killed while it holds the
// lock does not hold up the next, nor one that hangs holding it for longer
// than the wait; a lock that cannot be taken stops the run before it changes
// anything.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "data_source.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "run_lock.h"
#include "test_files.h"
#include "unix_command.h"
#include "utf8.h"

namespace {

const int kRuns = 20;

std::wstring ProgramName(int i) {
  wchar_t name[16];
  swprintf_s(name, 16, L"prog-%02d", i);
  return name;
}

std::wstring ProgramPath(int i) {
  return std::wstring(kProgramDir) + L"\\" + ProgramName(i) + L".exe";
}

ProgramMap SortedByName(ProgramMap map) {
  std::sort(map.begin(), map.end(),
            [](const ProgramEntry& a, const ProgramEntry& b) { return a.name < b.name; });
  return map;
}

class RunLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTest();
    for (int i = 1; i <= kRuns; ++i) MakeProgram(ProgramPath(i));
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  }

  void TearDown() override { SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr); }

  // Twenty adds of distinct programs started together. With `holdLock` the
  // test holds the lock until every run has said that it waits, so that all
  // of them then race for it at the same moment.
  void AddAtOnce(bool holdLock) {
    // Forty real compiles taking turns would only show the compile again.
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"succeed");
    void* lock = holdLock ? AcquireRunLock() : nullptr;
    ASSERT_TRUE(lock || !holdLock);
    std::vector<RunningProgram> runs;
    for (int i = 1; i <= kRuns; ++i) {
      runs.push_back(StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + ProgramPath(i), "\n", true));
    }
    for (RunningProgram& run : runs) ResumeProgram(run);
    if (holdLock) {
      int waiting = 0;
      for (int attempt = 0; attempt < 600 && waiting < kRuns; ++attempt) {
        Sleep(100);
        waiting = static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const auto& run) {
          return OutputSoFar(run) == kWaitLine;
        }));
      }
      EXPECT_EQ(waiting, kRuns) << "runs that said they wait";
      EXPECT_FALSE(FileExists(kMapFile)) << "written while the lock was held";
      ReleaseRunLock(lock);
    }

    int waited = 0;
    for (int i = 1; i <= kRuns; ++i) {
      std::string output;
      EXPECT_EQ(FinishProgram(runs[i - 1], output), 0);
      const std::string completed = CompletedAdd(ToUtf8(ProgramName(i)), ProgramPath(i));
      if (output == kWaitLine + completed) {
        ++waited;
      } else {
        EXPECT_EQ(output, completed) << "run " << i;
      }
    }
    if (holdLock) {
      EXPECT_EQ(waited, kRuns);
    } else {
      EXPECT_GT(waited, 0) << "runs that overlapped";
    }
    printf("%d of %d adds waited for the lock\n", waited, kRuns);

    ProgramMap expected;
    for (int i = 1; i <= kRuns; ++i) expected.push_back({ProgramName(i), ProgramPath(i)});
    ProgramMap map;
    ASSERT_TRUE(LoadProgramMap(kMapFile, map));
    EXPECT_EQ(FormatProgramMap(SortedByName(map)), FormatProgramMap(expected));
    const std::string calls = CompilerLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), kRuns) << "one compile per add";

    // The last rebuild had the whole map.
    EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource(map));
  }
};

TEST_F(RunLockTest, TwentyAddsStartedTogetherAreAllRegistered) { AddAtOnce(false); }

TEST_F(RunLockTest, TwentyAddsWaitingForTheLockAreAllRegistered) { AddAtOnce(true); }

TEST_F(RunLockTest, RunKilledWhileHoldingTheLockDoesNotHoldUpTheNext) {
  // The first run holds the lock through a compile that takes half a minute.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"sleep:30");
  RunningProgram first = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + ProgramPath(1), "\n");
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  for (int attempt = 0; attempt < 300 && CompilerLog().empty(); ++attempt) Sleep(100);
  ASSERT_NE(CompilerLog(), "") << "the compile did not begin";
  KillProgram(first);
  std::string output;
  EXPECT_EQ(FinishProgram(first, output), 99);
  EXPECT_EQ(output, Added("prog-01", ProgramPath(1)) + BarsUpToCompile());
  EXPECT_FALSE(FileExists(kRunLockFile)) << "the lock outlived its holder";

  // The next run takes the abandoned lock at once and keeps what the first saved.
  EXPECT_EQ(RunZelkPlus(ProgramPath(2), output), 0);
  EXPECT_EQ(output, CompletedAdd("prog-02", ProgramPath(2)));
  const ProgramMap both = {{L"prog-01", ProgramPath(1)}, {L"prog-02", ProgramPath(2)}};
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(both));
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList(both));
}

// A holder that never finishes, here the test itself, must not keep a run
// waiting for ever: after twice the compile's minute the run gives up with
// nothing changed. Two minutes, so on demand only.
TEST_F(RunLockTest, DISABLED_HolderThatOutlastsTheWaitStopsTheRunUnchanged) {
  void* lock = AcquireRunLock();
  ASSERT_NE(lock, nullptr);
  RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + ProgramPath(1), "\n");
  // The wait of two minutes, and time for the start.
  EXPECT_EQ(WaitForSingleObject(run.process, 150000), static_cast<DWORD>(WAIT_OBJECT_0))
      << "the run still waits";
  std::string output;
  EXPECT_EQ(FinishProgram(run, output), 1);
  ReleaseRunLock(lock);
  EXPECT_EQ(output, kWaitLine + Crlf("等待另一个 zelk-plus 超过 120 秒仍未完成，未做任何更改。\n") +
                        kClosingPrompt);
  EXPECT_FALSE(FileExists(kMapFile));
  EXPECT_EQ(CompilerLog(), "");
}

// A released lock that another program keeps open (an immutable file stands
// in, as in RefusalsThatPassAreWaitedOut) for the whole wait of two minutes
// stops the run, which says which file it waited for. On demand only.
TEST_F(RunLockTest, DISABLED_LockOpenElsewhereForTheWholeWaitStopsTheRunNamingIt) {
  WriteFileBytes(kRunLockFile, "");
  const std::string unixLock = UnixPathOf(kRunLockFile);
  ASSERT_EQ(RunUnixCommand({"chattr", "+i", unixLock}, kProgramDir), 0);
  RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + ProgramPath(1), "\n");
  const bool ended = WaitForSingleObject(run.process, 150000) == WAIT_OBJECT_0;
  RunUnixCommand({"chattr", "-i", unixLock}, kProgramDir);
  DeleteFileW(kRunLockFile);
  EXPECT_TRUE(ended) << "the run still waits";
  std::string output;
  EXPECT_EQ(FinishProgram(run, output), 1);
  const std::string lock = ToUtf8(kRunLockFile);
  EXPECT_EQ(output, Crlf("运行锁 " + lock + " 仍被其他程序打开，正在等待...\n" + "运行锁 " + lock +
                         " 仍被其他程序打开，等待超过 120 秒，未做任何更改。\n") +
                        kClosingPrompt);
  EXPECT_FALSE(FileExists(kMapFile));
  EXPECT_EQ(CompilerLog(), "");
}

// Wine has one session and one user. A run of another session or account
// (a scheduled task, a second remote desktop, an SSH logon) opens the lock
// file of the base directory as this one does; the test holds it so.
TEST_F(RunLockTest, RunOfAnotherSessionOrAccountHoldsTheSameLock) {
  HANDLE other = CreateFileW(kRunLockFile, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"succeed");
  RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + ProgramPath(1), "\n");
  for (int attempt = 0; attempt < 300 && OutputSoFar(run) != kWaitLine; ++attempt) Sleep(100);
  EXPECT_EQ(OutputSoFar(run), kWaitLine);
  EXPECT_FALSE(FileExists(kMapFile)) << "written while the lock was held";
  CloseHandle(other);
  std::string output;
  EXPECT_EQ(FinishProgram(run, output), 0);
  EXPECT_EQ(output, kWaitLine + CompletedAdd("prog-01", ProgramPath(1)));
  EXPECT_FALSE(FileExists(kRunLockFile));
}

// A lock file that this user may not open, stood in for by a folder of its
// name, stops every changing run before it changes anything, and is named.
TEST_F(RunLockTest, LockThatCannotBeTakenStopsTheRunUnchanged) {
  ASSERT_TRUE(CreateDirectoryW(kRunLockFile, nullptr));
  const std::string refused =
      Crlf("无法获取 zelk-plus 运行锁 " + ToUtf8(kRunLockFile) + " (错误: 5)，未做任何更改。\n") +
      kClosingPrompt;
  for (const std::wstring& arguments : {ProgramPath(1), std::wstring(L"--remove prog-01")}) {
    std::string output;
    EXPECT_EQ(RunZelkPlus(arguments, output), 1) << ToUtf8(arguments);
    EXPECT_EQ(output, refused) << ToUtf8(arguments);
  }
  RemoveDirectoryW(kRunLockFile);
  EXPECT_FALSE(FileExists(kMapFile));
  EXPECT_EQ(CompilerLog(), "");
}

// Refusals that pass are waited out, each from its own start: a folder in
// the lock's place that goes within the allowance for a refusal, and,
// after the run has waited behind a holder for longer than that allowance,
// a released lock that another program keeps open for a while. Wine keeps
// no released lock delete-pending: the holder's lock made immutable before
// it lets go stays behind, and every open of it is refused with error 5, as
// Windows refuses the open of a delete-pending file.
TEST_F(RunLockTest, RefusalsThatPassAreWaitedOut) {
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"succeed");
  const std::string unixLock = UnixPathOf(kRunLockFile);
  ASSERT_NE(unixLock, "");
  const std::wstring command = InBaseDir(L"zelk-plus.exe") + L" " + ProgramPath(1);
  for (const bool afterAWait : {false, true}) {
    ResetCommandTest();
    MakeProgram(ProgramPath(1));
    void* lock = nullptr;
    if (afterAWait) {
      lock = AcquireRunLock();
      ASSERT_NE(lock, nullptr);
    } else {
      ASSERT_TRUE(CreateDirectoryW(kRunLockFile, nullptr));
    }
    RunningProgram run = StartProgram(command, "\n");
    if (afterAWait) {
      for (int attempt = 0; attempt < 300 && OutputSoFar(run) != kWaitLine; ++attempt) Sleep(100);
      EXPECT_EQ(OutputSoFar(run), kWaitLine);
      // Past the allowance for a refusal, counted from the run's start.
      Sleep(2500);
      EXPECT_EQ(RunUnixCommand({"chattr", "+i", unixLock}, kProgramDir), 0);
      ReleaseRunLock(lock);
    }
    // Met by the run, and gone within the allowance.
    Sleep(1000);
    if (afterAWait) {
      RunUnixCommand({"chattr", "-i", unixLock}, kProgramDir);
      EXPECT_TRUE(DeleteFileW(kRunLockFile));
    } else {
      EXPECT_TRUE(RemoveDirectoryW(kRunLockFile));
    }
    std::string output;
    EXPECT_EQ(FinishProgram(run, output), 0) << afterAWait;
    EXPECT_EQ(output, (afterAWait ? kWaitLine : "") + CompletedAdd("prog-01", ProgramPath(1)))
        << afterAWait;
    EXPECT_FALSE(FileExists(kRunLockFile));
  }
}

}  // namespace
