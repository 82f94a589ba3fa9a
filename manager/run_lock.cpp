#include "run_lock.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "base_dir.h"

namespace {

// Kernel object names may not hold backslashes; a hash of the folded base
// directory names the mutex instead.
std::wstring LockName() {
  unsigned long long hash = 14695981039346656037ull;
  for (const wchar_t* c = kBaseDir; *c; ++c) {
    const wchar_t folded = (*c >= L'a' && *c <= L'z') ? static_cast<wchar_t>(*c - 32) : *c;
    hash = (hash ^ static_cast<unsigned long long>(folded)) * 1099511628211ull;
  }
  wchar_t name[64];
  swprintf_s(name, 64, L"Global\\zelk-plus-%016llx", hash);
  return name;
}

}  // namespace

void* AcquireRunLock() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, LockName().c_str());
  if (!mutex) return nullptr;
  DWORD state = WaitForSingleObject(mutex, 0);
  if (state == WAIT_TIMEOUT) {
    printf("正在等待另一个 zelk-plus 完成...\n");
    fflush(stdout);
    state = WaitForSingleObject(mutex, INFINITE);
  }
  // WAIT_ABANDONED: the holder died; the lock is ours now.
  if (state != WAIT_OBJECT_0 && state != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

void ReleaseRunLock(void* lock) {
  if (!lock) return;
  ReleaseMutex(static_cast<HANDLE>(lock));
  CloseHandle(static_cast<HANDLE>(lock));
}
