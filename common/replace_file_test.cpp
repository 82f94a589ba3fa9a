#include "replace_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring TestDir() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir =
      std::wstring(temp) + L"replace_file_test_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

std::string Read(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[256];
  DWORD read = 0;
  ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
  CloseHandle(file);
  return std::string(buffer, read);
}

}  // namespace

TEST(ReplaceFileTest, ReplacesWholeAndLeavesNoTemporary) {
  const std::wstring path = TestDir() + L"\\a.txt";
  ASSERT_TRUE(WriteFileReplacing(path, "a much longer old content"));
  ASSERT_TRUE(WriteFileReplacing(path, "new"));
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(GetFileAttributesW((path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ReplaceFileTest, FailureKeepsOldContent) {
  const std::wstring path = TestDir() + L"\\b.txt";
  ASSERT_TRUE(WriteFileReplacing(path, "old"));
  // Another process holding the file open without sharing.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFileReplacing(path, "new"));
  CloseHandle(held);
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(GetFileAttributesW((path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

  // A stale temporary left by a killed run does not get in the way.
  ASSERT_TRUE(WriteFileReplacing(path + L".tmp", "stale"));
  EXPECT_TRUE(WriteFileReplacing(path, "newer"));
  EXPECT_EQ(Read(path), "newer");
}

TEST(ReplaceFileTest, MissingFolderFails) {
  EXPECT_FALSE(WriteFileReplacing(TestDir() + L"\\no\\such\\c.txt", "x"));
}
