// zelk-path on a Chinese system, where Windows PowerShell 5.1 reads a profile
// without a byte-order mark in code page 936.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base_dir.h"
#include "e2e_support.h"
#include "expected_install_lines.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace fs = std::filesystem;

namespace {

using ChineseSystemTest = InstallerTest;

TEST_F(ChineseSystemTest, ProfileLinesFollowTheCodePage) {
  ASSERT_EQ(GetACP(), 936u) << "run under the zh_CN.UTF-8 locale";
  // 中文注释 in code page 936.
  const std::string chinese = "# \xD6\xD0\xCE\xC4\xD7\xA2\xCA\xCD";
  struct Case {
    const char* state;
    bool exists;
    std::string before;
    std::string after;
    std::string uninstalled;  // after zelk-path --uninstall
  };
  const Case cases[] = {
      {"none", false, "", kUtf8Bom + kZelkUtf8 + kPlusUtf8, ""},
      {"BOM-less Chinese", true, chinese + "\r\n", chinese + "\r\n" + kZelkGbk + kPlusGbk,
       chinese + "\r\n"},
      {"BOM-less Chinese without line feed", true, chinese, chinese + "\r\n" + kZelkGbk + kPlusGbk,
       chinese + "\r\n"},
      {"BOM-less with zelk", true, kZelkGbk, kZelkGbk + kPlusGbk, ""},
      {"BOM-less with the earlier zelk function", true, kOldZelkGbk,
       kOldZelkGbk + kZelkGbk + kPlusGbk, ""},
      {"UTF-8 with BOM", true, kUtf8Bom + "# 中文\r\n",
       kUtf8Bom + "# 中文\r\n" + kZelkUtf8 + kPlusUtf8, kUtf8Bom + "# 中文\r\n"},
  };
  const std::string onPath = "zelk 已在 PATH 中: " + ToUtf8(kBaseDir) + "\n";
  WriteMachinePathValue(StringValue(REG_EXPAND_SZ, std::wstring(kMachinePath) + L";" + kBaseDir));
  for (const Case& c : cases) {
    ResetUserState();
    if (c.exists) {
      fs::create_directories(fs::path(ProfileFolder()));
      WriteFileBytes(ProfileFile(), c.before);
    }
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << c.state;
    EXPECT_EQ(output, InstallOutput(onPath, CreatedLine(), true)) << c.state;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), c.after) << c.state;
    EXPECT_EQ(Run(L" --uninstall", output), 0) << c.state;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), c.uninstalled) << c.state;
    WriteFileBytes(ProfileFile(), c.after);
  }

  // The Chinese profile with both aliases is recognised and left alone.
  std::string output;
  const std::string full = ReadFileBytes(ProfileFile());
  EXPECT_EQ(Run(L"", output), 0);
  EXPECT_EQ(output, InstallOutput(onPath, "PowerShell profile 已包含 zelk 函数。\n", false));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), full);
}

}  // namespace
