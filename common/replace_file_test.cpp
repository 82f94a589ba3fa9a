#include "replace_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace {

std::wstring TestDir() { return TestFolder(L"replace_file_test"); }

}  // namespace

TEST(ReplaceFileTest, ReplacesWholeAndLeavesNoTemporary) {
  const std::wstring path = TestDir() + L"\\a.txt";
  ASSERT_TRUE(WriteFileReplacing(path, "a much longer old content"));
  ASSERT_TRUE(WriteFileReplacing(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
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
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(GetFileAttributesW((path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

  // A stale temporary left by a killed run does not get in the way.
  ASSERT_TRUE(WriteFileReplacing(path + L".tmp", "stale"));
  EXPECT_TRUE(WriteFileReplacing(path, "newer"));
  EXPECT_EQ(ReadFileBytes(path), "newer");
}

TEST(ReplaceFileTest, MissingFolderFails) {
  EXPECT_FALSE(WriteFileReplacing(TestDir() + L"\\no\\such\\c.txt", "x"));
}
