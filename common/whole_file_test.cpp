#include "whole_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace {

// A writer in the middle of its write, letting readers in: another run
// appending to the profile, or the linker writing the launcher.
HANDLE HeldByWriter(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(WholeFileTest, EachSharingLetsInWhomItNames) {
  const std::wstring path = TestFolder(L"whole_file_test") + L"\\a.bin";
  const std::string content = std::string(200000, 'x') + std::string("\0end", 4);
  WriteFileBytes(path, content);
  std::string bytes = "stale";
  EXPECT_EQ(ReadWholeFile(path, bytes, ReadSharing::kReadersOnly), 0ul);
  EXPECT_EQ(bytes, content) << "past one chunk, zero bytes included";

  HANDLE writer = HeldByWriter(path);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadWholeFile(path, bytes), 0ul);
  EXPECT_EQ(bytes, content);
  EXPECT_EQ(ReadWholeFile(path, bytes, ReadSharing::kReadersOnly),
            static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(bytes, "");
  CloseHandle(writer);

  EXPECT_EQ(ReadWholeFile(path + L".missing", bytes),
            static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  DeleteFileW(path.c_str());
}

}  // namespace
