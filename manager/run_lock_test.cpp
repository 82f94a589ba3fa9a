// The run lock file: held, nobody can open it; released or never taken, it
// does not exist; each holder's wait is bounded. Wine has one user and one
// session, so a run of another account or session is stood in for by an open
// of the same file (run_lock_e2e_test.cpp); what such a run could do to the
// file is tried here with every kind of open. Wine keeps no released lock
// delete-pending and, as root, ignores the read-only attribute: what a
// waiting run makes of those is decided in the table below.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager_paths.h"
#include "run_lock.h"
#include "unix_command.h"
#include "utf8.h"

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
  const std::string lock = ToUtf8(kRunLockFile);
  EXPECT_EQ(RunLockRefusal(ERROR_ACCESS_DENIED),
            "无法获取 zelk-plus 运行锁 " + lock + " (错误: 5)，未做任何更改。\n");
  EXPECT_EQ(RunLockRefusal(ERROR_TIMEOUT),
            "等待另一个 zelk-plus 超过 120 秒仍未完成，未做任何更改。\n");
  EXPECT_EQ(RunLockRefusal(ERROR_DELETE_PENDING),
            "运行锁 " + lock + " 仍被其他程序打开，等待超过 120 秒，未做任何更改。\n");
}

// A waiting run's decisions, each scenario a series of refused opens with a
// wait of ten seconds for each holder.
TEST(RunLockTest, EachRefusalLeadsToItsStep) {
  const DWORD kNothing = INVALID_FILE_ATTRIBUTES;
  const DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;
  const DWORD kReadOnly = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;
  const DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
  const RunLockHolder a = {true, 7, 10, 100, 100};
  // The same file identity, as Wine's reused inode number or a FAT slot, and
  // a stamp of its own.
  const RunLockHolder b = {true, 7, 10, 200, 200};
  // A new file, with the creation time NTFS handed on.
  const RunLockHolder c = {true, 7, 11, 100, 100};
  const RunLockHolder unread = {};
  const DWORD kSharing = ERROR_SHARING_VIOLATION;
  const DWORD kDenied = ERROR_ACCESS_DENIED;
  using Step = RunLockStep;
  const struct {
    const char* scenario;
    DWORD error;
    DWORD found;
    RunLockHolder holder;
    unsigned long long now;
    RunLockStep step;
    DWORD stopError;
  } rows[] = {
      {"held", kSharing, kFile, a, 0, Step::kSayHeld, 0},
      {"held", kSharing, kFile, a, 9999, Step::kWait, 0},
      {"held", kSharing, kFile, a, 10000, Step::kStop, ERROR_TIMEOUT},
      {"new holder by its stamp", kSharing, kFile, a, 0, Step::kSayHeld, 0},
      {"new holder by its stamp", kSharing, kFile, b, 9000, Step::kWait, 0},
      {"new holder by its stamp", kSharing, kFile, b, 18999, Step::kWait, 0},
      {"new holder by its stamp", kSharing, kFile, b, 19000, Step::kStop, ERROR_TIMEOUT},
      {"new holder by its file", kSharing, kFile, a, 0, Step::kSayHeld, 0},
      {"new holder by its file", kSharing, kFile, c, 9000, Step::kWait, 0},
      {"new holder by its file", kSharing, kFile, c, 18999, Step::kWait, 0},
      {"unread holder is the one before", kSharing, kFile, a, 0, Step::kSayHeld, 0},
      {"unread holder is the one before", kSharing, kNothing, unread, 9000, Step::kWait, 0},
      {"unread holder is the one before", kSharing, kFile, a, 10000, Step::kStop, ERROR_TIMEOUT},
      {"delete-pending after a wait", kSharing, kFile, a, 0, Step::kSayHeld, 0},
      {"delete-pending after a wait", kSharing, kFile, a, 9000, Step::kWait, 0},
      {"delete-pending after a wait", kDenied, kFile, unread, 9500, Step::kWait, 0},
      {"delete-pending after a wait", kDenied, kFile, unread, 11499, Step::kWait, 0},
      {"delete-pending after a wait", kDenied, kFile, unread, 11500, Step::kSayOpenElsewhere, 0},
      {"delete-pending after a wait", kDenied, kFile, unread, 19499, Step::kWait, 0},
      {"delete-pending after a wait", kDenied, kFile, unread, 19500, Step::kStop,
       ERROR_DELETE_PENDING},
      {"refusal after a wait", kSharing, kFile, a, 0, Step::kSayHeld, 0},
      {"refusal after a wait", kSharing, kFile, a, 9000, Step::kWait, 0},
      {"refusal after a wait", kDenied, kNothing, unread, 9500, Step::kWait, 0},
      {"refusal after a wait", kDenied, kNothing, unread, 11499, Step::kWait, 0},
      {"refusal after a wait", kDenied, kNothing, unread, 11500, Step::kStop, kDenied},
      {"folder", kDenied, kFolder, unread, 0, Step::kWait, 0},
      {"folder", kDenied, kFolder, unread, 1999, Step::kWait, 0},
      {"folder", kDenied, kFolder, unread, 2000, Step::kStop, kDenied},
      {"series ends at another answer", kDenied, kNothing, unread, 0, Step::kWait, 0},
      {"series ends at another answer", kDenied, kNothing, unread, 1500, Step::kWait, 0},
      {"series ends at another answer", kSharing, kFile, a, 1600, Step::kSayHeld, 0},
      {"series ends at another answer", kDenied, kNothing, unread, 1700, Step::kWait, 0},
      {"series ends at another answer", kDenied, kNothing, unread, 3699, Step::kWait, 0},
      {"series ends at another answer", kDenied, kNothing, unread, 3700, Step::kStop, kDenied},
      {"said once", kSharing, kFile, a, 0, Step::kSayHeld, 0},
      {"said once", kSharing, kFile, b, 100, Step::kWait, 0},
      {"said once", kDenied, kFile, unread, 200, Step::kWait, 0},
      {"said once", kDenied, kFile, unread, 2200, Step::kSayOpenElsewhere, 0},
      {"said once", kDenied, kFile, unread, 2300, Step::kWait, 0},
      {"read-only", kDenied, kReadOnly, unread, 0, Step::kClearReadOnly, 0},
      {"read-only", kDenied, kReadOnly, unread, 0, Step::kWait, 0},
      {"read-only", kDenied, kReadOnly, unread, 2000, Step::kSayOpenElsewhere, 0},
      {"read-only", kDenied, kReadOnly, unread, 10000, Step::kStop, ERROR_DELETE_PENDING},
      {"other error", ERROR_INVALID_NAME, kNothing, unread, 0, Step::kStop, ERROR_INVALID_NAME},
  };
  std::string scenario;
  RunLockWait wait;
  for (const auto& row : rows) {
    if (row.scenario != scenario) {
      scenario = row.scenario;
      wait = RunLockWait();
    }
    RunLockRefused refused;
    refused.error = row.error;
    refused.found = row.found;
    refused.holder = row.holder;
    refused.now = row.now;
    unsigned long error = 0;
    EXPECT_EQ(NextRunLockStep(refused, 10000, wait, error), row.step)
        << scenario << " at " << row.now;
    EXPECT_EQ(error, row.stopError) << scenario << " at " << row.now;
  }
}

// Holds the test's lock for `turns` holders in a row, each for 700 ms and
// each taking it the moment the one before let go.
struct Handover {
  std::wstring path;
  int turns;
  HANDLE taken;  // set once the first holder has it
};

DWORD WINAPI HandOver(void* parameter) {
  auto* handover = static_cast<Handover*>(parameter);
  void* lock = AcquireRunLockFile(handover->path, 0);
  SetEvent(handover->taken);
  for (int turn = 0; turn < handover->turns && lock; ++turn) {
    Sleep(700);
    ReleaseRunLock(lock);
    lock = turn + 1 < handover->turns ? AcquireRunLockFile(handover->path, 0) : nullptr;
  }
  ReleaseRunLock(lock);
  return 0;
}

// A queue of holders that each finish within the wait, though together they
// take longer, does not stop the run waiting behind them.
TEST(RunLockTest, EachHolderInTurnGetsTheWholeWait) {
  Handover handover = {TestLock(), 3, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  HANDLE holders = CreateThread(nullptr, 0, HandOver, &handover, 0, nullptr);
  ASSERT_NE(holders, nullptr);
  WaitForSingleObject(handover.taken, INFINITE);
  testing::internal::CaptureStdout();
  void* lock = AcquireRunLockFile(handover.path, 1000);
  const DWORD error = GetLastError();
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "正在等待另一个 zelk-plus 完成...\n");
  EXPECT_NE(lock, nullptr) << "error " << error;
  ReleaseRunLock(lock);
  WaitForSingleObject(holders, INFINITE);
  CloseHandle(holders);
  CloseHandle(handover.taken);
}

// A lock file that exists but that nobody can open is waited for as a held
// one, and then named. Wine keeps no released lock delete-pending; an
// immutable file, which every open refuses with error 5, stands in for it.
TEST(RunLockTest, LockFileOpenElsewhereIsWaitedForThenNamed) {
  const std::wstring path = TestLock();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  const std::string unixPath = UnixPathOf(path);
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  ASSERT_EQ(RunUnixCommand({"chattr", "+i", unixPath}, folder), 0);
  testing::internal::CaptureStdout();
  SetLastError(ERROR_SUCCESS);
  void* lock = AcquireRunLockFile(path, 2500);
  const DWORD error = GetLastError();
  fflush(stdout);
  const std::string said = testing::internal::GetCapturedStdout();
  RunUnixCommand({"chattr", "-i", unixPath}, folder);
  DeleteFileW(path.c_str());
  EXPECT_EQ(lock, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DELETE_PENDING));
  EXPECT_EQ(said, "运行锁 " + ToUtf8(path) + " 仍被其他程序打开，正在等待...\n");
}

}  // namespace
