// Rebuilds while a program started through zelk is still running, so that
// zelk.exe is a running image that Windows will neither delete nor open for
// writing; and a rebuilt launcher that is gone at once, as when an antivirus
// quarantines it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base_dir.h"
#include "command_test_support.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

const std::wstring kLauncher = std::wstring(kBaseDir) + L"\\zelk.exe";
const std::wstring kSleeper = std::wstring(kProgramDir) + L"\\sleeper.exe";
const std::wstring kApp = std::wstring(kProgramDir) + L"\\myapp.exe";
const std::wstring kReady = std::wstring(kProgramDir) + L"\\ready";
const std::wstring kGo = std::wstring(kProgramDir) + L"\\go";

const std::string kRestored = Crlf("已修复: zelk.exe 缺失，已放回上一版。\n");

const std::string kRebuildWarning = CompileWarning("");

std::set<std::wstring> BaseDirFiles() {
  std::set<std::wstring> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kBaseDir))) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

// What the aside copies in the base directory hold, in name order.
std::vector<std::string> AsideContents() {
  std::vector<std::string> contents;
  for (const std::wstring& name : BaseDirFiles()) {
    if (name.rfind(L"zelk.exe.", 0) == 0) {
      contents.push_back(ReadFileBytes(std::wstring(kBaseDir) + L"\\" + name));
    }
  }
  return contents;
}

class RunningLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTest();
    // The program folder's reset can stop short at a path too long for it;
    // a go file left over would end the sleeper at once.
    DeleteFileW(kReady.c_str());
    DeleteFileW(kGo.c_str());
    ASSERT_FALSE(FileExists(kGo));
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    CopyFromBuildTree(ZELK_SLEEPER, kSleeper);
    MakeProgram(kApp);
    std::string output;
    ASSERT_EQ(RunZelkPlus(kSleeper, output), 0);
    ASSERT_EQ(output, CompletedAdd("sleeper", kSleeper));
    oldLauncher_ = ReadFileBytes(kLauncher);
    filesBefore_ = BaseDirFiles();
  }

  void TearDown() override {
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    WriteFileBytes(kGo, "");
    if (launcher_.process) KillProgram(launcher_);
    std::string ignored;
    FinishProgram(launcher_, ignored);
  }

  // `zelk sleeper` running until LetLauncherEnd, which returns its exit code.
  void StartLauncher() {
    launcher_ = StartProgram(
        InBaseDir(L"zelk.exe") + L" sleeper \"" + kReady + L"\" \"" + kGo + L"\" 7", "");
    for (int i = 0; i < 600 && !FileExists(kReady); ++i) Sleep(50);
    ASSERT_TRUE(FileExists(kReady)) << "the sleeper did not start";
  }

  int LetLauncherEnd() {
    WriteFileBytes(kGo, "");
    std::string output;
    return FinishProgram(launcher_, output);
  }

  RunningProgram launcher_;
  std::string oldLauncher_;
  std::set<std::wstring> filesBefore_;
};

TEST_F(RunningLauncherTest, AddAndRemoveRebuildWhileTheOldLauncherRuns) {
  StartLauncher();
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  ASSERT_EQ(WaitForSingleObject(launcher_.process, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the old launcher must still run";
  EXPECT_EQ(output, CompletedAdd("myapp", kApp));
  const ProgramMap both = {{L"sleeper", kSleeper}, {L"myapp", kApp}};
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList(both)) << "the new launcher has the new table";

  // The running one stays aside in the base directory, and a second rebuild
  // goes on while it cannot be removed yet.
  EXPECT_EQ(BaseDirFiles().size(), filesBefore_.size() + 1);
  EXPECT_EQ(RunZelkPlus(L"--remove myapp", output), 0);
  EXPECT_EQ(output, CompletedRemove("myapp"));
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList({{L"sleeper", kSleeper}}));

  EXPECT_EQ(LetLauncherEnd(), 7) << "the old launcher returns its program's exit code";

  // The next rebuild removes what was set aside, but for the launcher it
  // replaced.
  const std::string replaced = ReadFileBytes(kLauncher);
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  EXPECT_EQ(output, CompletedAdd("myapp", kApp));
  EXPECT_EQ(BaseDirFiles().size(), filesBefore_.size() + 1);
  EXPECT_EQ(AsideContents(), std::vector<std::string>{replaced});
}

TEST_F(RunningLauncherTest, FailedRebuildPutsTheOldLauncherBack) {
  // A compile error, and a launcher that an antivirus takes away at once.
  for (const wchar_t* mode : {L"fail", L"vanish"}) {
    SCOPED_TRACE(ToUtf8(mode));
    for (bool running : {false, true}) {
      SCOPED_TRACE(running ? "launcher running" : "launcher idle");
      DeleteFileW(kGo.c_str());
      DeleteFileW(kReady.c_str());
      if (running) StartLauncher();
      SetEnvironmentVariableW(L"ZELK_FAKE_GXX", mode);
      std::string output;
      EXPECT_EQ(RunZelkPlus(kApp, output), 2);
      SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
      EXPECT_EQ(output, Added("myapp", kApp) + BarsUpToCompile() + kRebuildWarning +
                            AddedNotRebuilt("myapp"));
      EXPECT_EQ(ReadFileBytes(kLauncher), oldLauncher_);
      EXPECT_EQ(BaseDirFiles(), filesBefore_);
      if (running) {
        EXPECT_EQ(LetLauncherEnd(), 7);
      }
      // Back to the map the launcher was built from.
      ASSERT_EQ(RunZelkPlus(L"--remove myapp", output), 0);
      ASSERT_EQ(output, CompletedRemove("myapp"));
      oldLauncher_ = ReadFileBytes(kLauncher);
      filesBefore_ = BaseDirFiles();
    }
  }
}

// Delete refuses a read-only file: a launcher that was one must not stay
// aside for good, to be put back one day in place of a newer one.
TEST_F(RunningLauncherTest, ReadOnlyLauncherSetAsideIsDeleted) {
  ASSERT_TRUE(SetFileAttributesW(kLauncher.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  EXPECT_EQ(output, CompletedAdd("myapp", kApp));
  const std::string added = ReadFileBytes(kLauncher);
  EXPECT_EQ(RunZelkPlus(L"--remove myapp", output), 0);
  EXPECT_EQ(output, CompletedRemove("myapp"));
  EXPECT_EQ(AsideContents(), std::vector<std::string>{added});
}

// An antivirus may take the new launcher a moment after the rebuild found it
// readable: the launcher it replaced stays aside until the next good
// rebuild, for a failed one to put back.
TEST_F(RunningLauncherTest, LauncherReplacedStaysAsideUntilTheNextGoodRebuild) {
  std::string output;
  ASSERT_EQ(RunZelkPlus(kApp, output), 0);
  ASSERT_EQ(output, CompletedAdd("myapp", kApp));
  EXPECT_EQ(AsideContents(), std::vector<std::string>{oldLauncher_});
  ASSERT_TRUE(DeleteFileW(kLauncher.c_str())) << "quarantined";
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  EXPECT_EQ(RunZelkPlus(L"--remove myapp", output), 2);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  EXPECT_EQ(output, kRestored + Bar(3, "正在移除...") + RemovedNotRebuilt("myapp", ""));
  EXPECT_EQ(ReadFileBytes(kLauncher), oldLauncher_);

  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  EXPECT_EQ(output, CompletedAdd("myapp", kApp));
  EXPECT_EQ(AsideContents(), std::vector<std::string>{oldLauncher_});
  const std::string added = ReadFileBytes(kLauncher);
  EXPECT_EQ(RunZelkPlus(L"--remove myapp", output), 0);
  EXPECT_EQ(output, CompletedRemove("myapp"));
  EXPECT_EQ(AsideContents(), std::vector<std::string>{added}) << "only the newest stays";
}

// An indexer or sync client reading the launcher for a moment, just as the
// rebuild moves it aside: the move waits for it, or the running launcher
// could not be replaced.
TEST_F(RunningLauncherTest, LauncherHeldAMomentIsStillMovedAside) {
  StartLauncher();
  const std::string oldTable = ReadFileBytes(kDataSourceFile);
  HANDLE held = HoldOpen(kLauncher, FILE_SHARE_READ);
  RunningProgram add = StartProgram(InBaseDir(L"zelk-plus.exe") + L" \"" + kApp + L"\"", "\n");
  // The launcher is moved aside 100 ms after the table is written.
  for (int i = 0; i < 1200 && ReadFileBytes(kDataSourceFile) == oldTable; ++i) Sleep(10);
  Sleep(300);
  CloseHandle(held);
  std::string output;
  EXPECT_EQ(FinishProgram(add, output), 0);
  EXPECT_EQ(output, CompletedAdd("myapp", kApp));
  EXPECT_EQ(LetLauncherEnd(), 7);
}

// A run killed outright, as by Task Manager, during a compile: the compile
// goes down with it, or it would go on reading the data source and write a
// launcher while the next run holds the lock.
TEST_F(RunningLauncherTest, RunKilledDuringItsCompileTakesTheCompileWithIt) {
  const size_t callsBefore = CompilerLog().size();
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"sleep:60");
  RunningProgram add = StartProgram(InBaseDir(L"zelk-plus.exe") + L" \"" + kApp + L"\"", "\n");
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  for (int i = 0; i < 600 && CompilerLog().size() == callsBefore; ++i) Sleep(50);
  ASSERT_NE(CompilerLog().size(), callsBefore) << "the compile did not start";
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
  ASSERT_TRUE(QueryInformationJobObject(add.job, JobObjectBasicAccountingInformation, &info,
                                        sizeof(info), nullptr));
  EXPECT_GE(info.ActiveProcesses, 3u) << "zelk-plus, cmd.exe and g++";

  TerminateProcess(add.process, 99);
  WaitForSingleObject(add.process, INFINITE);
  // The job's count of processes drops a moment after the last has ended.
  for (int i = 0; i < 100 && info.ActiveProcesses != 0; ++i) {
    Sleep(50);
    QueryInformationJobObject(add.job, JobObjectBasicAccountingInformation, &info, sizeof(info),
                              nullptr);
  }
  EXPECT_EQ(info.ActiveProcesses, 0u) << "the compile outlived the run";
  TerminateJobObject(add.job, 99);
  std::string output;
  FinishProgram(add, output);
}

TEST_F(RunningLauncherTest, RunKilledDuringItsCompileLeavesALauncherToPutBack) {
  // A killed run leaves the launcher only under its aside name; a later
  // rebuild that fails must still leave a launcher behind.
  const std::wstring aside = std::wstring(kBaseDir) + L"\\zelk.exe.1.old";
  ASSERT_TRUE(MoveFileW(kLauncher.c_str(), aside.c_str()));
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 2);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  EXPECT_EQ(output, kRestored + Added("myapp", kApp) + BarsUpToCompile() + kRebuildWarning +
                        AddedNotRebuilt("myapp"));
  EXPECT_EQ(ReadFileBytes(kLauncher), oldLauncher_);
  EXPECT_EQ(BaseDirFiles(), filesBefore_);
}

}  // namespace
