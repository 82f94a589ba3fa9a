// The run lock's name, what its security grants and how long it is waited
// for. Wine has one user and keeps no integrity labels, so neither another
// account nor a low-integrity program can be made to try the lock; what the
// lock grants is read back instead.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "run_lock.h"

namespace {

// A lock of the tests' own, so that no run in the sandbox ever waits on it.
const wchar_t kTestLock[] = L"Local\\zelk-plus-run-lock-test";

std::wstring UserSid() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  char buffer[256];
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size));
  CloseHandle(token);
  wchar_t* text = nullptr;
  EXPECT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text));
  std::wstring sid = text;
  LocalFree(text);
  return sid;
}

// Another account cannot make a name in this session's namespace that holds
// this user's SID its own.
TEST(RunLockTest, NameIsTheUsersInTheSession) {
  const std::wstring name = RunLockName();
  EXPECT_EQ(name.rfind(L"Local\\zelk-plus-" + UserSid() + L"-", 0), 0u)
      << std::string(name.begin(), name.end());
  EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos) << "no further backslash";
}

// The mandatory label as the system reads it from the descriptor.
TEST(RunLockTest, LabelKeepsLowerIntegrityFromReadingWritingAndWaiting) {
  PSECURITY_DESCRIPTOR security = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      RunLockSecurity(UserSid()).c_str(), SDDL_REVISION_1, &security, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL sacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorSacl(security, &present, &sacl, &defaulted));
  ASSERT_TRUE(present && sacl);
  ASSERT_EQ(sacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(sacl, 0, &ace));
  const auto* label = static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace);
  EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
  EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP |
                                            SYSTEM_MANDATORY_LABEL_NO_READ_UP |
                                            SYSTEM_MANDATORY_LABEL_NO_EXECUTE_UP));
  wchar_t* level = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(const_cast<DWORD*>(&label->SidStart), &level));
  EXPECT_EQ(std::wstring(level), L"S-1-16-8192") << "medium";
  LocalFree(level);
  LocalFree(security);
}

// What a lock made by AcquireNamedRunLock grants, read back from the object:
// the user may wait on it and release it, and nobody else may do anything.
TEST(RunLockTest, OnlyTheUserMayWaitOnTheLock) {
  void* lock = AcquireNamedRunLock(kTestLock, 0);
  ASSERT_NE(lock, nullptr);
  // Its owner may always read what it grants.
  HANDLE readable = OpenMutexW(READ_CONTROL, FALSE, kTestLock);
  ASSERT_NE(readable, nullptr);
  PSECURITY_DESCRIPTOR security = nullptr;
  ASSERT_EQ(GetSecurityInfo(readable, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            nullptr, nullptr, &security),
            static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(readable);
  wchar_t* text = nullptr;
  ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
      security, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
  EXPECT_EQ(std::wstring(text), L"D:(A;;0x100001;;;" + UserSid() + L")");
  LocalFree(text);
  LocalFree(security);

  // Another run opens it with no more than those rights and takes turns.
  HANDLE other = CreateMutexExW(nullptr, kTestLock, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_OBJECT_0))
      << "the same thread owns it already";
  EXPECT_TRUE(ReleaseMutex(other));
  CloseHandle(other);
  ReleaseRunLock(lock);
}

// A holder that does not finish within the wait stops the waiter with
// ERROR_TIMEOUT; once it lets go, the lock is free again.
TEST(RunLockTest, WaitEndsWhenTheHolderOutlastsIt) {
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // A mutex belongs to a thread: the holder needs one of its own.
  std::thread holder([&] {
    void* lock = AcquireNamedRunLock(kTestLock, 0);
    EXPECT_NE(lock, nullptr);
    SetEvent(held);
    WaitForSingleObject(letGo, INFINITE);
    ReleaseRunLock(lock);
  });
  ASSERT_EQ(WaitForSingleObject(held, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(AcquireNamedRunLock(kTestLock, 200), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  SetEvent(letGo);
  holder.join();
  void* lock = AcquireNamedRunLock(kTestLock, 200);
  EXPECT_NE(lock, nullptr);
  ReleaseRunLock(lock);
  CloseHandle(held);
  CloseHandle(letGo);
}

TEST(RunLockTest, RefusalNamesTheCause) {
  EXPECT_EQ(RunLockRefusal(ERROR_ACCESS_DENIED),
            "无法获取 zelk-plus 运行锁 (错误: 5)，未做任何更改。\n");
  EXPECT_EQ(RunLockRefusal(ERROR_TIMEOUT),
            "等待另一个 zelk-plus 超过 120 秒仍未完成，未做任何更改。\n");
}

}  // namespace
