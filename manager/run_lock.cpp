#include "run_lock.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "manager_paths.h"

namespace {

// Twice the compile's limit of a minute: a holder still running then hangs.
const DWORD kRunLockWaitMs = 2 * 60000;
const DWORD kRetryMs = 50;
// A closed lock file that another program (an antivirus, an indexer) still
// has open is deleted only when that program lets go; until then opening it
// is refused with ERROR_ACCESS_DENIED. Longer than that, the refusal is real.
const DWORD kDeletePendingMs = 2000;

// Returned when there is no base directory to take turns on.
char g_noBaseDirectory;

HANDLE OpenLockFile(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

}  // namespace

// A lock file rather than a mutex in the Global namespace: any account may
// make a name there, so one without any right to the base directory could
// take the name first and block every run; and a kernel object's security
// would have to admit every account that may change the base directory. The
// file's rights are the base directory's own.
void* AcquireRunLock() { return AcquireRunLockFile(kRunLockFile, kRunLockWaitMs); }

void* AcquireRunLockFile(const std::wstring& path, unsigned long waitMs) {
  const ULONGLONG start = GetTickCount64();
  bool saidWaiting = false;
  for (;;) {
    HANDLE file = OpenLockFile(path);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) return &g_noBaseDirectory;
    const ULONGLONG waited = GetTickCount64() - start;
    const bool held = error == ERROR_SHARING_VIOLATION;
    if (!held && (error != ERROR_ACCESS_DENIED || waited >= kDeletePendingMs)) {
      SetLastError(error);
      return nullptr;
    }
    if (held && !saidWaiting) {
      printf("正在等待另一个 zelk-plus 完成...\n");
      fflush(stdout);
      saidWaiting = true;
    }
    if (waited >= waitMs) {
      SetLastError(held ? ERROR_TIMEOUT : error);
      return nullptr;
    }
    Sleep(kRetryMs);
  }
}

void ReleaseRunLock(void* lock) {
  if (!lock || lock == &g_noBaseDirectory) return;
  // Deletes the file: nothing of the lock stays.
  CloseHandle(static_cast<HANDLE>(lock));
}

std::string RunLockRefusal(unsigned long error) {
  char line[160];
  if (error == ERROR_TIMEOUT) {
    snprintf(line, sizeof(line), "等待另一个 zelk-plus 超过 %lu 秒仍未完成，未做任何更改。\n",
             kRunLockWaitMs / 1000);
  } else {
    snprintf(line, sizeof(line), "无法获取 zelk-plus 运行锁 (错误: %lu)，未做任何更改。\n", error);
  }
  return line;
}
