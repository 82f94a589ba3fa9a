// The compile chain never outlives a run of zelk-plus, not even one killed
// outright (as Task Manager or taskkill /f end it) the moment its chain's
// first process appears: the chain is in its job from its creation. Nor
// does the run lock outlive a run killed at any moment.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "command_test_support.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "utf8.h"

namespace {

const wchar_t kProgram[] = L"D:\\zelk-command-test\\prog.exe";
const int kRounds = 3;
const int kSweepRounds = 20;
// A run with a compile of a second ends within about two.
const unsigned kLongestDelayMs = 2000;

// A child that Wine lists without its image name is still being created:
// its creator has not started it yet. Killed then, as the compile job of a
// run killed at that moment kills it, it crashes Wine's server, which ends
// every process of the sandbox, the test program with exit code 0 and no
// summary. Windows lists a process with its name from its creation, so the
// tests kill a run only while no child of it is in that state.
bool IsBeingCreated(const PROCESSENTRY32W& entry) { return entry.szExeFile[0] == L'\0'; }

// The first process that `parent` started, opened to wait on and end, once
// it is started; null while there is none, and with `beingCreated` whether
// one is still being created.
HANDLE FirstChildOf(DWORD parent, bool* beingCreated = nullptr) {
  if (beingCreated) *beingCreated = false;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  HANDLE child = nullptr;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !child;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent) continue;
    if (IsBeingCreated(entry)) {
      if (beingCreated) *beingCreated = true;
    } else {
      child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return child;
}

// Ends `run` outright, as Task Manager would, at the first moment when
// nothing it starts is still being created.
void KillOutright(RunningProgram& run) {
  const DWORD pid = GetProcessId(run.process);
  for (bool beingCreated = true; beingCreated;) {
    HANDLE child = FirstChildOf(pid, &beingCreated);
    if (child) CloseHandle(child);
  }
  TerminateProcess(run.process, 99);
  WaitForSingleObject(run.process, INFINITE);
}

TEST(CompileJobTest, RunKilledAsItsChainAppearsLeavesNoChainRunning) {
  // A compile that would outlast the test: only the job can end it.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"sleep:60");
  for (int round = 0; round < kRounds; ++round) {
    // A new program each round, so that every add rebuilds.
    ResetCommandTest();
    MakeProgram(kProgram);
    RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + kProgram, "\n");
    const DWORD pid = GetProcessId(run.process);
    HANDLE chain = nullptr;
    // Looked for as fast as the system lists processes, so that the kill
    // falls as close to the chain's creation as it can.
    for (int attempt = 0; attempt < 2000000 && !chain; ++attempt) {
      chain = FirstChildOf(pid);
      if (!chain && WaitForSingleObject(run.process, 0) == WAIT_OBJECT_0) break;
    }
    ASSERT_NE(chain, nullptr) << "round " << round << ": no compile chain began";
    KillOutright(run);
    // The chain ends with the run's job; one left suspended never would.
    EXPECT_EQ(WaitForSingleObject(chain, 20000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "round " << round << ": the chain outlived the run";
    TerminateProcess(chain, 1);
    CloseHandle(chain);
    KillProgram(run);
    std::string output;
    FinishProgram(run, output);
  }
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
}

// How many processes `job` still holds.
DWORD ActiveProcesses(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
  QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                            sizeof(accounting), nullptr);
  return accounting.ActiveProcesses;
}

TEST(CompileJobTest, RunsKilledAtAnyMomentLeaveNoChainAndNoLock) {
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"sleep:1");
  std::mt19937 random(2611);
  std::uniform_int_distribution<unsigned> delay(0, kLongestDelayMs);
  int chainsLeft = 0;
  int killedDuringCompile = 0;
  for (int round = 0; round < kSweepRounds; ++round) {
    ResetCommandTest();
    MakeProgram(kProgram);
    RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + kProgram, "\n");
    Sleep(delay(random));
    if (ActiveProcesses(run.job) > 1) ++killedDuringCompile;
    // Only zelk-plus: the test's job, which holds it and all it starts,
    // shows what of the chain is left.
    KillOutright(run);
    EXPECT_FALSE(FileExists(kRunLockFile)) << "round " << round;
    int waited = 0;
    while (ActiveProcesses(run.job) != 0 && waited < 200) {
      Sleep(100);
      ++waited;
    }
    if (ActiveProcesses(run.job) != 0) ++chainsLeft;
    KillProgram(run);
    std::string output;
    FinishProgram(run, output);
  }
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  EXPECT_EQ(chainsLeft, 0) << "of " << kSweepRounds << " killed runs";
  printf("%d of %d runs were killed during their compile\n", killedDuringCompile, kSweepRounds);
}

}  // namespace
