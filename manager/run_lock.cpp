#include "run_lock.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <string>

#include "base_dir.h"

namespace {

// Every user may wait on the lock and release it once taken, and nothing
// more; the medium integrity label lets a normal run open a lock that an
// elevated run made, which the default security would refuse it, while
// sandboxed low-integrity programs still cannot hold it up.
const wchar_t kLockSecurity[] = L"D:(A;;0x100001;;;WD)S:(ML;;NW;;;ME)";
const DWORD kLockAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

}  // namespace

// Kernel object names may not hold backslashes; a hash of the folded base
// directory names the mutex instead.
std::wstring RunLockName() {
  unsigned long long hash = 14695981039346656037ull;
  for (const wchar_t* c = kBaseDir; *c; ++c) {
    const wchar_t folded = (*c >= L'a' && *c <= L'z') ? static_cast<wchar_t>(*c - 32) : *c;
    hash = (hash ^ static_cast<unsigned long long>(folded)) * 1099511628211ull;
  }
  wchar_t name[64];
  swprintf_s(name, 64, L"Global\\zelk-plus-%016llx", hash);
  return name;
}

void* AcquireRunLock() {
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kLockSecurity, SDDL_REVISION_1,
                                                            &security, nullptr)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security, FALSE};
  // Only the rights the lock grants: asking for all would fail on a lock
  // that another user made.
  HANDLE mutex = CreateMutexExW(&attributes, RunLockName().c_str(), 0, kLockAccess);
  const DWORD error = GetLastError();
  LocalFree(security);
  if (!mutex) {
    SetLastError(error);
    return nullptr;
  }
  DWORD state = WaitForSingleObject(mutex, 0);
  if (state == WAIT_TIMEOUT) {
    printf("正在等待另一个 zelk-plus 完成...\n");
    fflush(stdout);
    state = WaitForSingleObject(mutex, INFINITE);
  }
  // WAIT_ABANDONED: the holder died; the lock is ours now.
  if (state != WAIT_OBJECT_0 && state != WAIT_ABANDONED) {
    const DWORD waitError = GetLastError();
    CloseHandle(mutex);
    SetLastError(waitError);
    return nullptr;
  }
  return mutex;
}

void ReleaseRunLock(void* lock) {
  if (!lock) return;
  ReleaseMutex(static_cast<HANDLE>(lock));
  CloseHandle(static_cast<HANDLE>(lock));
}
