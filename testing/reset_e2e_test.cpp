// The reset of the base directory between tests: a fresh copy of a program
// must never take over the file identity of one the reset just deleted.
// Linux hands a new file the inode number freed last, and Wine knows a file
// by its volume and that number, so a program started right after the reset
// could meet what Wine still holds of the program that ran before it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include "base_dir.h"
#include "e2e_support.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

using FileIdentity = std::pair<DWORD, ULONGLONG>;  // volume, file index

std::set<FileIdentity> BaseDirIdentities() {
  std::set<FileIdentity> identities;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kBaseDir))) {
    HANDLE file = CreateFileW(entry.path().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    EXPECT_TRUE(file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info))
        << ToUtf8(entry.path().wstring());
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    identities.insert({info.dwVolumeSerialNumber,
                       (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow});
  }
  return identities;
}

TEST(ResetBaseDirTest, FreshCopiesTakeNoIdentityOfTheFilesItDeleted) {
  ResetBaseDir();
  std::set<FileIdentity> seen = BaseDirIdentities();
  ASSERT_FALSE(seen.empty());
  // Several resets in a row, as a test with a table of cases makes them.
  for (int reset = 0; reset < 4; ++reset) {
    ResetBaseDir();
    for (const FileIdentity& identity : BaseDirIdentities()) {
      EXPECT_TRUE(seen.insert(identity).second)
          << "reset " << reset << " reused file index " << identity.second;
    }
  }
}

}  // namespace
