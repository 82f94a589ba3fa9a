#include "path_membership.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"
#include "utf8.h"

namespace {

TEST(PathListHasTest, JudgesWholeEntries) {
  struct Case {
    const wchar_t* pathList;
    const wchar_t* directory;
    bool expected;
  };
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"D:\\x");
  const Case cases[] = {
      {L"D:\\x-old", L"D:\\x", false},
      {L"D:\\x\\sub;D:\\", L"D:\\x", false},
      {L"C:\\a;D:\\x", L"D:\\x", true},
      {L"D:\\x;C:\\a", L"D:\\x", true},
      {L";;D:\\x;;", L"D:\\x", true},
      {L"D:\\x\\", L"D:\\x", true},
      {L"D:\\x", L"D:\\x\\", true},
      {L"D:\\x\\\\", L"D:\\x", false},
      {L"d:\\X", L"D:\\x", true},
      {L"D:\\\u00c4\u7cfb", L"d:\\\u00e4\u7cfb", true},
      {L"\"D:\\x\";C:\\a", L"D:\\x", true},
      {L"C:\\a;\"D:\\x;y\"", L"D:\\x;y", true},
      {L"D:\\x;y", L"D:\\x;y", false},
      {L"\"D:\\x;y\"", L"D:\\x", false},
      {L"D:", L"D:\\", false},
      {L"D:\\", L"D:\\", true},
      {L"D:\\", L"D:", false},
      {L"\\\\?\\D:\\x", L"D:\\x", false},
      {L"\"D:\\x\\\"", L"D:\\x", true},
      {L"%ZELK_TEST_DIR%", L"D:\\x", true},
      {L"%zelk_test_dir%\\", L"D:\\x", true},
      {L"%ZELK_TEST_DIR%\\sub", L"D:\\x", false},
      {L"%ZELK_NO_SUCH_VARIABLE%", L"D:\\x", false},
      {L"", L"D:\\x", false},
      {L";", L"D:\\x", false},
      {L"C:\\a", L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathListHas(c.pathList, c.directory), c.expected)
        << ToUtf8(c.pathList) << " / " << ToUtf8(c.directory);
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

TEST(PathListHasTest, ReferencesOnlyWhereTheValueExpands) {
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"D:\\x");
  EXPECT_TRUE(PathListHas(L"C:\\a;%ZELK_TEST_DIR%", L"D:\\x", true));
  EXPECT_FALSE(PathListHas(L"C:\\a;%ZELK_TEST_DIR%", L"D:\\x", false));
  EXPECT_TRUE(PathListHas(L"C:\\a;%ZELK_TEST_DIR%", L"%ZELK_TEST_DIR%", false));
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

// Spellings Windows resolves to the same folder, on folders that exist.
TEST(PathListHasTest, ExistingFolderFoundUnderItsOtherSpellings) {
  namespace fs = std::filesystem;
  const std::wstring root = TestFolder(L"membership");
  const std::wstring folder = root + L"\\Program Folder";
  const std::wstring other = root + L"\\Program Folder-old";
  fs::create_directories(fs::path(folder));
  fs::create_directories(fs::path(other));
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameW(folder.c_str(), shortName, MAX_PATH), 0u);
  std::wstring slashes = folder;
  for (wchar_t& c : slashes) {
    if (c == L'\\') c = L'/';
  }
  const std::vector<std::wstring> same = {
      folder,
      shortName,
      slashes,
      folder + L"\\\\",
      L"\\\\?\\" + folder,
      root + L"\\.\\Program Folder",
      other + L"\\..\\Program Folder",
  };
  for (const std::wstring& spelling : same) {
    EXPECT_TRUE(PathListHas(L"C:\\a;" + spelling, folder)) << ToUtf8(spelling);
    EXPECT_TRUE(PathListHas(folder, spelling)) << "as the target: " << ToUtf8(spelling);
  }
  for (const std::wstring& different : {other, root, folder + L"\\missing"}) {
    EXPECT_FALSE(PathListHas(different, folder)) << ToUtf8(different);
  }
  fs::remove_all(fs::path(root));
}

TEST(PathEntriesTest, SplitsOutsideQuotesAndDropsThem) {
  const std::vector<std::wstring> expected = {L"C:\\a", L"D:\\x;y", L"E:\\b", L"F:\\c\\"};
  EXPECT_TRUE(PathEntries(L";C:\\a;;\"D:\\x;y\";E:\\\"b\";\"F:\\c\\\";") == expected);
  EXPECT_TRUE(PathEntries(L"").empty());
  EXPECT_TRUE(PathEntries(L"\"D:\\open;quote") == std::vector<std::wstring>{L"D:\\open;quote"})
      << "an unclosed quote runs to the end";
}

}  // namespace
