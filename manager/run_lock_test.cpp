// The run lock file: held, nobody can open it; released or never taken, it
// does not exist; its holder's wait is bounded. Wine has one user and one
// session, so a run of another account or session is stood in for by an open
// of the same file (run_lock_e2e_test.cpp); what such a run could do to the
// file is tried here with every kind of open.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "run_lock.h"

namespace {

// A lock of the tests' own, so that no run in the sandbox ever waits on it.
std::wstring TestLock() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder, length) + L"zelk-plus-run-lock-test.lock";
}

DWORD AttributesError(const std::wstring& path) {
  SetLastError(ERROR_SUCCESS);
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return ERROR_SUCCESS;
  return GetLastError();
}

// Whoever could block a run by holding the file open, a reader of the base
// directory included, is refused while it is held; and once it is released
// there is no file left to open.
TEST(RunLockTest, HeldLockCannotBeOpenedAndIsGoneOnceReleased) {
  const std::wstring path = TestLock();
  void* lock = AcquireRunLockFile(path, 0);
  ASSERT_NE(lock, nullptr);
  const struct {
    DWORD access;
    DWORD share;
  } opens[] = {
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
      {GENERIC_READ, FILE_SHARE_READ},
      {GENERIC_WRITE, 0},
      {DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
  };
  for (const auto& open : opens) {
    HANDLE file =
        CreateFileW(path.c_str(), open.access, open.share, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = GetLastError();
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << std::hex << open.access << " " << open.share;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  ReleaseRunLock(lock);
  EXPECT_EQ(AttributesError(path), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A holder that does not finish within the wait stops the waiter with
// ERROR_TIMEOUT; once it lets go, the lock is free again.
TEST(RunLockTest, WaitEndsWhenTheHolderOutlastsIt) {
  const std::wstring path = TestLock();
  void* held = AcquireRunLockFile(path, 0);
  ASSERT_NE(held, nullptr);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(AcquireRunLockFile(path, 200), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  ReleaseRunLock(held);
  void* lock = AcquireRunLockFile(path, 200);
  EXPECT_NE(lock, nullptr);
  ReleaseRunLock(lock);
  EXPECT_EQ(AttributesError(path), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Without its folder nobody can change anything there, so there is nothing
// to take turns on; a lock in the file's place that cannot be opened, here a
// folder of its name, stops the run with the system's error.
TEST(RunLockTest, MissingFolderNeedsNoLockAndAnUnopenableOneIsRefused) {
  const std::wstring missing = TestLock() + L".missing\\zelk-plus.lock";
  void* none = AcquireRunLockFile(missing, 0);
  EXPECT_NE(none, nullptr);
  ReleaseRunLock(none);
  EXPECT_EQ(AttributesError(missing), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  const std::wstring folder = TestLock();
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(AcquireRunLockFile(folder, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  RemoveDirectoryW(folder.c_str());
}

TEST(RunLockTest, RefusalNamesTheCause) {
  EXPECT_EQ(RunLockRefusal(ERROR_ACCESS_DENIED),
            "无法获取 zelk-plus 运行锁 (错误: 5)，未做任何更改。\n");
  EXPECT_EQ(RunLockRefusal(ERROR_TIMEOUT),
            "等待另一个 zelk-plus 超过 120 秒仍未完成，未做任何更改。\n");
}

}  // namespace
