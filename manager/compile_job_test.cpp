// The compile chain's job: ending it does not wait on the job's message,
// which Windows does not guarantee, and a chain started without a job, as
// inside a job that refuses a nested one, still has its first process ended.
// Wine lets any job nest, so when a start goes on without a job is decided
// from the error in a table.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "compile_job.h"

namespace {

// This test program again, running only a case that waits until ended: a
// chain that never ends by itself.
std::wstring EndlessCommand() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return L"\"" + std::wstring(self) +
         L"\" --gtest_also_run_disabled_tests "
         L"--gtest_filter=CompileJobChild.DISABLED_RunsUntilEnded";
}

TEST(CompileJobChild, DISABLED_RunsUntilEnded) { Sleep(INFINITE); }

TEST(CompileJobTest, EndingAChainDoesNotWaitForTheJobsMessage) {
  std::wstring command = EndlessCommand();
  CompileJob compile;
  ASSERT_TRUE(StartCompileJob(command, nullptr, compile)) << GetLastError();
  BOOL inJob = FALSE;
  EXPECT_TRUE(IsProcessInJob(compile.process, compile.job, &inJob) && inJob);
  EXPECT_FALSE(WaitForCompile(compile, 0));
  // A port the job never writes to: its message is lost.
  CloseHandle(compile.port);
  compile.port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  ASSERT_NE(compile.port, nullptr);
  EXPECT_TRUE(EndCompileJob(compile, 10000)) << "the job was not asked";
  EXPECT_TRUE(WaitForCompile(compile, 0));
  EXPECT_FALSE(CompileSucceeded(compile));
  CloseCompileJob(compile);
}

TEST(CompileJobTest, ChainWithoutAJobHasItsFirstProcessEnded) {
  std::wstring command = EndlessCommand();
  CompileJob compile;
  ASSERT_TRUE(StartCompileWithoutJob(command, nullptr, compile)) << GetLastError();
  EXPECT_EQ(compile.job, nullptr);
  EXPECT_FALSE(WaitForCompile(compile, 0));
  EXPECT_TRUE(EndCompileJob(compile, 10000));
  EXPECT_TRUE(WaitForCompile(compile, 0));
  EXPECT_FALSE(CompileSucceeded(compile));
  CloseCompileJob(compile);
}

// Only the refusal of the job around this process to hold a nested one
// (error 5) starts the chain again without a job; any other error, or the
// same error outside a job, is the start's own failure.
TEST(CompileJobTest, OnlyARefusedNestedJobStartsWithoutOne) {
  const struct {
    unsigned long error;
    bool insideJob;
    bool withoutJob;
  } cases[] = {
      {ERROR_ACCESS_DENIED, true, true},      {ERROR_ACCESS_DENIED, false, false},
      {ERROR_FILE_NOT_FOUND, true, false},    {ERROR_NOT_ENOUGH_MEMORY, true, false},
      {ERROR_INVALID_PARAMETER, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanStartWithoutJob(c.error, c.insideJob), c.withoutJob)
        << c.error << (c.insideJob ? " inside a job" : "");
  }
}

}  // namespace
