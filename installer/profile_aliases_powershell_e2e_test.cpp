// The profile lines that zelk-path writes, run by PowerShell: the scripts
// beside this file check that zelk and zelk-plus start the installed
// programs, and hand them the arguments as a direct call would, in a new
// profile and in one that earlier installs left with their functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base_dir.h"
#include "data_source.h"
#include "e2e_support.h"
#include "expected_install_lines.h"
#include "manager_paths.h"
#include "powershell_script.h"
#include "program_map.h"
#include "rebuild.h"
#include "unix_command.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kMyApp[] = L"D:\\zelk-powershell\\myapp.exe";

using ProfileAliasesTest = InstallerTest;

TEST_F(ProfileAliasesTest, RunTheInstalledPrograms) {
  CopyFromBuildTree(ZELK_PROBE_CONSOLE, kMyApp);
  const ProgramMap map = {{L"myapp", kMyApp}, {L"编辑器-新版", L"D:\\工具\\编辑器.exe"}};
  ASSERT_TRUE(SaveProgramMap(kMapFile, map));
  ASSERT_TRUE(WriteDataSource(kDataSourceFile, map));
  ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
  std::string output;
  ASSERT_EQ(Run(L"", output), 0) << output;

  EXPECT_EQ(
      RunPowerShellScript(ZELK_SOURCE_DIR "/installer/profile_aliases_powershell_e2e_test.ps1",
                          {"-Profile", UnixPathOf(ProfileFile()), "-MyApp", ToUtf8(kMyApp)}),
      0);
}

TEST_F(ProfileAliasesTest, PassArgumentsAsADirectCallDoes) {
  const std::wstring fresh = std::wstring(kWorkDir) + L"\\new-profile.ps1";
  const std::wstring upgraded = std::wstring(kWorkDir) + L"\\upgraded-profile.ps1";
  const std::wstring ascii = std::wstring(kWorkDir) + L"\\ascii-profile.ps1";
  std::string output;
  ASSERT_EQ(Run(L"", output), 0) << output;
  ASSERT_TRUE(CopyFileW(ProfileFile().c_str(), fresh.c_str(), FALSE));
  ResetUserState();
  fs::create_directories(fs::path(ProfileFolder()));
  WriteFileBytes(ProfileFile(), kUtf8Bom + kOldZelkUtf8 + kOldPlusUtf8);
  ASSERT_EQ(Run(L"", output), 0) << output;
  ASSERT_TRUE(CopyFileW(ProfileFile().c_str(), upgraded.c_str(), FALSE));
  // Code page 1252 cannot hold the path: the lines are in the ASCII form.
  ASSERT_EQ(GetACP(), 1252u);
  WriteFileBytes(ProfileFile(), "# mine\r\n" + kOldZelkAscii + kOldPlusAscii);
  ASSERT_EQ(Run(L"", output), 0) << output;
  ASSERT_EQ(ReadFileBytes(ProfileFile()),
            "# mine\r\n" + kOldZelkAscii + kOldPlusAscii + kZelkAscii + kPlusAscii);
  ASSERT_TRUE(CopyFileW(ProfileFile().c_str(), ascii.c_str(), FALSE));

  EXPECT_EQ(
      RunPowerShellScript(ZELK_SOURCE_DIR "/installer/profile_arguments_powershell_e2e_test.ps1",
                          {"-NewProfile", UnixPathOf(fresh), "-UpgradedProfile",
                           UnixPathOf(upgraded), "-AsciiProfile", UnixPathOf(ascii)}),
      0);
}

}  // namespace
