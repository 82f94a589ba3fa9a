#include "run_lock.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "manager_paths.h"
#include "utf8.h"

namespace {

// Twice the compile's limit of a minute: a holder still running then hangs.
const DWORD kRunLockWaitMs = 2 * 60000;
const DWORD kRetryMs = 50;
// A refusal with no lock file to show for it may pass: a released lock whose
// name went between the open and the look, a folder of its name being
// removed. Longer than that, counted from the first refusal of a series, the
// refusal is real. It is also how long another program may keep a released
// lock open before the run says so.
const DWORD kPassingRefusalMs = 2000;

// Returned when there is no base directory to take turns on.
char g_noBaseDirectory;

HANDLE OpenLockFile(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

unsigned long long Joined(DWORD high, DWORD low) {
  return (static_cast<unsigned long long>(high) << 32) | low;
}

// The moment this run took the lock, for the runs that wait (RunLockHolder).
void StampHolder(HANDLE file) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  FILE_BASIC_INFO info = {};
  info.CreationTime.QuadPart = static_cast<LONGLONG>(Joined(now.dwHighDateTime, now.dwLowDateTime));
  info.LastWriteTime = info.CreationTime;
  // Zero leaves the other times and the attributes as they are.
  SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof(info));
}

// Opened for its attributes only, which the holder's sharing does not
// refuse, and shared in every way, so that the holder's release is held up
// only while it is read.
RunLockHolder HolderOf(const std::wstring& path) {
  RunLockHolder holder;
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return holder;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    holder.known = true;
    holder.volume = info.dwVolumeSerialNumber;
    holder.index = Joined(info.nFileIndexHigh, info.nFileIndexLow);
    holder.created = Joined(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime);
    holder.written =
        Joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  }
  CloseHandle(file);
  return holder;
}

// From the folder's listing, which shows a lock file that nobody can open,
// a released one still open elsewhere included.
DWORD AttributesAt(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  FindClose(search);
  return found.dwFileAttributes;
}

bool IsSameHolder(const RunLockHolder& a, const RunLockHolder& b) {
  return a.known == b.known && a.volume == b.volume && a.index == b.index &&
         a.created == b.created && a.written == b.written;
}

std::string LockFileName() { return ToUtf8(kRunLockFile); }

}  // namespace

// A lock file rather than a mutex in the Global namespace: any account may
// make a name there, so one without any right to the base directory could
// take the name first and block every run; and a kernel object's security
// would have to admit every account that may change the base directory. The
// file's rights are the base directory's own.
void* AcquireRunLock() { return AcquireRunLockFile(kRunLockFile, kRunLockWaitMs); }

RunLockStep NextRunLockStep(const RunLockRefused& refused, unsigned long waitMs, RunLockWait& wait,
                            unsigned long& error) {
  const bool isFile =
      refused.found != INVALID_FILE_ATTRIBUTES && (refused.found & FILE_ATTRIBUTE_DIRECTORY) == 0;
  RunLockState state = RunLockState::kRefused;
  if (refused.error == ERROR_SHARING_VIOLATION) {
    state = RunLockState::kHeld;
  } else if (refused.error == ERROR_ACCESS_DENIED && isFile) {
    // Left behind by a power loss and made read-only: nobody holds it. Once
    // only, so that a file that stays read-only is waited for as any other.
    if ((refused.found & FILE_ATTRIBUTE_READONLY) && !wait.clearedReadOnly) {
      wait.clearedReadOnly = true;
      return RunLockStep::kClearReadOnly;
    }
    state = RunLockState::kOpenElsewhere;
  } else if (refused.error != ERROR_ACCESS_DENIED) {
    error = refused.error;
    return RunLockStep::kStop;
  }
  // Each holder, and each spell of a lock open elsewhere, gets the whole
  // wait. A holder that could not be read is taken for the one before.
  const bool newHolder = refused.holder.known && !IsSameHolder(refused.holder, wait.holder);
  if (state != wait.state || (state == RunLockState::kHeld && newHolder)) {
    wait.state = state;
    wait.since = refused.now;
  }
  if (refused.holder.known) wait.holder = refused.holder;
  const unsigned long long waited = refused.now - wait.since;
  if (state == RunLockState::kRefused) {
    if (waited < kPassingRefusalMs) return RunLockStep::kWait;
    error = ERROR_ACCESS_DENIED;
    return RunLockStep::kStop;
  }
  if (waited >= waitMs) {
    error = state == RunLockState::kHeld ? ERROR_TIMEOUT : ERROR_DELETE_PENDING;
    return RunLockStep::kStop;
  }
  if (state == RunLockState::kHeld && !wait.saidHeld) {
    wait.saidHeld = true;
    return RunLockStep::kSayHeld;
  }
  if (state == RunLockState::kOpenElsewhere && !wait.saidOpenElsewhere &&
      waited >= kPassingRefusalMs) {
    wait.saidOpenElsewhere = true;
    return RunLockStep::kSayOpenElsewhere;
  }
  return RunLockStep::kWait;
}

void* AcquireRunLockFile(const std::wstring& path, unsigned long waitMs) {
  RunLockWait wait;
  for (;;) {
    HANDLE file = OpenLockFile(path);
    if (file != INVALID_HANDLE_VALUE) {
      StampHolder(file);
      return file;
    }
    RunLockRefused refused;
    refused.error = GetLastError();
    if (refused.error == ERROR_PATH_NOT_FOUND) return &g_noBaseDirectory;
    refused.found = AttributesAt(path);
    if (refused.error == ERROR_SHARING_VIOLATION) refused.holder = HolderOf(path);
    refused.now = GetTickCount64();
    unsigned long error = 0;
    switch (NextRunLockStep(refused, waitMs, wait, error)) {
      case RunLockStep::kStop:
        SetLastError(error);
        return nullptr;
      case RunLockStep::kClearReadOnly: {
        // Zero would leave the attributes as they are.
        const DWORD rest = refused.found & ~FILE_ATTRIBUTE_READONLY;
        if (!SetFileAttributesW(path.c_str(), rest ? rest : FILE_ATTRIBUTE_NORMAL)) return nullptr;
        continue;
      }
      case RunLockStep::kSayHeld:
        printf("正在等待另一个 zelk-plus 完成...\n");
        fflush(stdout);
        break;
      case RunLockStep::kSayOpenElsewhere:
        printf("运行锁 %s 仍被其他程序打开，正在等待...\n", ToUtf8(path).c_str());
        fflush(stdout);
        break;
      case RunLockStep::kWait:
        break;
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
  const std::string seconds = std::to_string(kRunLockWaitMs / 1000);
  if (error == ERROR_TIMEOUT) {
    return "等待另一个 zelk-plus 超过 " + seconds + " 秒仍未完成，未做任何更改。\n";
  }
  if (error == ERROR_DELETE_PENDING) {
    return "运行锁 " + LockFileName() + " 仍被其他程序打开，等待超过 " + seconds +
           " 秒，未做任何更改。\n";
  }
  return "无法获取 zelk-plus 运行锁 " + LockFileName() + " (错误: " + std::to_string(error) +
         ")，未做任何更改。\n";
}
