#include "path_membership.h"

#include <windows.h>

#include <gtest/gtest.h>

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

TEST(ReadInheritedPathTest, ReadsTheLongestValueAndMissingAsEmpty) {
  wchar_t saved[32767];
  const DWORD savedLength = GetEnvironmentVariableW(L"Path", saved, 32767);

  // One variable holds at most 32767 units, its terminator included.
  const std::wstring longValue = std::wstring(32761, L'a') + L";D:\\x";
  ASSERT_TRUE(SetEnvironmentVariableW(L"Path", longValue.c_str()));
  const std::wstring read = ReadInheritedPath();
  SetEnvironmentVariableW(L"Path", nullptr);
  const std::wstring missing = ReadInheritedPath();
  SetEnvironmentVariableW(L"Path", savedLength != 0 ? saved : nullptr);

  EXPECT_EQ(read.size(), longValue.size());
  EXPECT_TRUE(read == longValue);
  EXPECT_TRUE(missing.empty());
}

}  // namespace
