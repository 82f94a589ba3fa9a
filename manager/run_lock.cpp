#include "run_lock.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <string>

#include "base_dir.h"

namespace {

// Twice the compile's limit of a minute: a holder still running then hangs.
const DWORD kRunLockWaitMs = 2 * 60000;
const DWORD kLockAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;
// 64-bit FNV-1a: short, stable across builds, and enough to tell base
// directories apart in a name.
const unsigned long long kFnvOffsetBasis = 14695981039346656037ull;
const unsigned long long kFnvPrime = 1099511628211ull;

// The SID of the user this process runs as, in text; empty, with the
// system's error, when the token cannot be read.
std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  wchar_t* text = nullptr;
  const bool read =
      size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
  const DWORD error = GetLastError();
  CloseHandle(token);
  if (!read) {
    SetLastError(error);
    return L"";
  }
  std::wstring sid = text;
  LocalFree(text);
  return sid;
}

}  // namespace

// In the session's own namespace, which the services and the sessions of
// other accounts do not share, and under the user's SID, so that a run of
// another account started in this session has a lock of its own; elevated and
// normal runs of the user share both. A private namespace bounded by the SID
// would also hold against another account in this session, but Wine, where
// every test runs, has none. Kernel object names may not hold backslashes; a
// hash of the folded base directory stands for it.
std::wstring RunLockName() {
  const std::wstring sid = CurrentUserSid();
  if (sid.empty()) return L"";
  unsigned long long hash = kFnvOffsetBasis;
  for (const wchar_t* c = kBaseDir; *c; ++c) {
    const wchar_t folded = (*c >= L'a' && *c <= L'z') ? static_cast<wchar_t>(*c - 32) : *c;
    hash = (hash ^ static_cast<unsigned long long>(folded)) * kFnvPrime;
  }
  wchar_t hashText[17];
  swprintf_s(hashText, 17, L"%016llx", hash);
  return L"Local\\zelk-plus-" + sid + L"-" + hashText;
}

// Only the user may wait on the lock and release it once taken. The medium
// label lets a normal run open a lock that an elevated run made, which the
// default security would refuse it, and with no read, write or execute up
// (execute maps to the wait) keeps low-integrity programs from holding it.
std::wstring RunLockSecurity(const std::wstring& userSid) {
  return L"D:(A;;0x100001;;;" + userSid + L")S:(ML;;NWNRNX;;;ME)";
}

void* AcquireRunLock() {
  const std::wstring name = RunLockName();
  if (name.empty()) return nullptr;
  return AcquireNamedRunLock(name, kRunLockWaitMs);
}

void* AcquireNamedRunLock(const std::wstring& name, unsigned long waitMs) {
  const std::wstring sid = CurrentUserSid();
  if (sid.empty()) return nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(RunLockSecurity(sid).c_str(),
                                                            SDDL_REVISION_1, &security, nullptr)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security, FALSE};
  // Only the rights the lock grants: asking for all would fail on a lock
  // that an elevated run made.
  HANDLE mutex = CreateMutexExW(&attributes, name.c_str(), 0, kLockAccess);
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
    state = WaitForSingleObject(mutex, waitMs);
  }
  // WAIT_ABANDONED: the holder died; the lock is ours now.
  if (state != WAIT_OBJECT_0 && state != WAIT_ABANDONED) {
    const DWORD waitError = state == WAIT_TIMEOUT ? ERROR_TIMEOUT : GetLastError();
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
