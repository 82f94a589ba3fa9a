#include "replace_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "close_later.h"
#include "test_files.h"

namespace {

std::wstring TestDir() { return TestFolder(L"replace_file_test"); }

std::wstring FileName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// Names in the target's folder that begin with its name and a dot: the
// temporaries a save may leave.
std::set<std::wstring> NamesBeside(const std::wstring& path) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L".*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.cFileName != FileName(path)) names.insert(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A process that has ended, still known by its handle as a killed run is to
// the test that killed it.
HANDLE EndedProcess() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  EXPECT_TRUE(CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &process));
  TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  return process.hProcess;
}

}  // namespace

TEST(ReplaceFileTest, ReplacesWholeAndLeavesNoTemporary) {
  const std::wstring path = TestDir() + L"\\a.txt";
  ASSERT_TRUE(WriteFileReplacing(path, "a much longer old content"));
  ASSERT_TRUE(WriteFileReplacing(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(NamesBeside(path), std::set<std::wstring>());
}

TEST(ReplaceFileTest, FailureKeepsOldContent) {
  const std::wstring path = TestDir() + L"\\b.txt";
  ASSERT_TRUE(WriteFileReplacing(path, "old"));
  // Another process holding the file, for longer than the save waits.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFileReplacing(path, "new"));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(NamesBeside(path), std::set<std::wstring>());

  // A stale temporary left by a killed run does not get in the way.
  ASSERT_TRUE(WriteFileReplacing(path + L".tmp", "stale"));
  EXPECT_TRUE(WriteFileReplacing(path, "newer"));
  EXPECT_EQ(ReadFileBytes(path), "newer");
}

TEST(ReplaceFileTest, MissingFolderFails) {
  EXPECT_FALSE(WriteFileReplacing(TestDir() + L"\\no\\such\\c.txt", "x"));
}

// Scanners and indexers hold a fresh file for a moment: the save waits for
// them instead of failing.
TEST(ReplaceFileTest, HoldOfAMomentDelaysTheSave) {
  const std::wstring path = TestDir() + L"\\held.txt";
  for (DWORD shareMode : {static_cast<DWORD>(FILE_SHARE_READ), static_cast<DWORD>(0)}) {
    ASSERT_TRUE(WriteFileReplacing(path, "old"));
    HANDLE held =
        CreateFileW(path.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HANDLE thread = CloseLater(held, 200);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(WriteFileReplacing(path, "new")) << "share mode " << shareMode;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(NamesBeside(path), std::set<std::wstring>());
  }
}

// Whatever holds the old fixed name or a name the writer might pick, a
// folder or a file that someone keeps open, the save goes on beside it.
TEST(ReplaceFileTest, NamesInUseDoNotBlockTheSave) {
  const std::wstring path = TestDir() + L"\\busy.txt";
  const std::wstring own = path + L"." + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW((path + L".tmp").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((own + L"-0.tmp").c_str(), nullptr));
  WriteFileBytes(own + L"-1.tmp", "someone's");
  HANDLE held =
      CreateFileW((own + L"-1.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::set<std::wstring> before = NamesBeside(path);
  EXPECT_TRUE(WriteFileReplacing(path, "first"));
  EXPECT_TRUE(WriteFileReplacing(path, "second"));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), "second");
  EXPECT_EQ(NamesBeside(path), before);
  EXPECT_EQ(ReadFileBytes(own + L"-1.tmp"), "someone's");
}

// A run killed during a save leaves its temporary: the next save removes it,
// and keeps whatever is not a temporary of an ended run.
TEST(ReplaceFileTest, TemporariesOfEndedRunsAreRemoved) {
  const std::wstring path = TestDir() + L"\\stale.txt";
  HANDLE ended = EndedProcess();
  const std::wstring dead = path + L"." + std::to_wstring(GetProcessId(ended));
  const std::wstring alive = path + L"." + std::to_wstring(GetCurrentProcessId());
  WriteFileBytes(dead + L"-0.tmp", "killed run");
  WriteFileBytes(dead + L"-3.tmp", "killed run");
  ASSERT_TRUE(CreateDirectoryW((dead + L"-1.tmp").c_str(), nullptr));
  WriteFileBytes(alive + L"-5.tmp", "running");
  WriteFileBytes(path + L".tmp", "not ours");
  WriteFileBytes(path + L".x-0.tmp", "not ours");
  WriteFileBytes(dead + L"-0.tmp.bak", "not ours");
  EXPECT_TRUE(WriteFileReplacing(path, "new"));
  CloseHandle(ended);
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(NamesBeside(path),
            (std::set<std::wstring>{FileName(dead) + L"-1.tmp", FileName(alive) + L"-5.tmp",
                                    L"stale.txt.tmp", L"stale.txt.x-0.tmp",
                                    FileName(dead) + L"-0.tmp.bak"}));
}

// Wine shows the link kept and the attributes (uninstall_e2e_test.cpp); what
// it cannot show, a Windows symbolic link and ReplaceFileW keeping access
// entries and streams, rests on the plan.
TEST(RewritePlanTest, LinksAndAttributesDecideTheWay) {
  const DWORD hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  struct Case {
    const char* why;
    const wchar_t* finalPath;
    DWORD links;
    DWORD attributes;
    bool inPlace;
    const wchar_t* target;
    DWORD kept;
  };
  const Case cases[] = {
      {"plain file", L"\\\\?\\D:\\p\\profile.ps1", 1, FILE_ATTRIBUTE_ARCHIVE, false,
       L"\\\\?\\D:\\p\\profile.ps1", FILE_ATTRIBUTE_ARCHIVE},
      {"symbolic link", L"\\\\?\\D:\\dotfiles\\profile.ps1", 1, 0, false,
       L"\\\\?\\D:\\dotfiles\\profile.ps1", 0},
      {"no final path", L"", 1, 0, false, L"D:\\p\\profile.ps1", 0},
      {"hard link", L"\\\\?\\D:\\p\\profile.ps1", 2, 0, true, L"\\\\?\\D:\\p\\profile.ps1", 0},
      {"hidden and system", L"", 1, hidden | FILE_ATTRIBUTE_SYSTEM, false, L"D:\\p\\profile.ps1",
       hidden | FILE_ATTRIBUTE_SYSTEM},
      {"read-only and the file's own state left to Windows", L"", 1,
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
       false, L"D:\\p\\profile.ps1", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
  };
  for (const Case& c : cases) {
    const RewritePlan plan = PlanRewrite(L"D:\\p\\profile.ps1", c.finalPath, c.links, c.attributes);
    EXPECT_EQ(plan.inPlace, c.inPlace) << c.why;
    EXPECT_TRUE(plan.target == c.target) << c.why;
    EXPECT_EQ(plan.attributes, c.kept) << c.why;
  }
}

TEST(RewriteHeldFileTest, GivesTheFileItsNewBytesUnderEveryName) {
  const std::wstring path = TestDir() + L"\\held.txt";
  const std::wstring other = TestDir() + L"\\other-name.txt";
  DeleteFileW(other.c_str());
  for (const bool hardLink : {false, true}) {
    ASSERT_TRUE(WriteFileReplacing(path, "old content, longer"));
    if (hardLink) {
      ASSERT_TRUE(CreateHardLinkW(other.c_str(), path.c_str(), nullptr));
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    unsigned long error = 0;
    EXPECT_TRUE(RewriteHeldFile(file, path, "new", error)) << error;
    EXPECT_EQ(ReadFileBytes(path), "new");
    if (hardLink) {
      EXPECT_EQ(ReadFileBytes(other), "new") << "one file under both names";
    }
    EXPECT_EQ(NamesBeside(path), std::set<std::wstring>());
    DeleteFileW(other.c_str());
  }
}
