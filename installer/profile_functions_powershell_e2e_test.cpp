// The profile lines that zelk-path writes, run by PowerShell: the script
// beside this file checks that the functions start the installed programs.
#include <gtest/gtest.h>

#include "base_dir.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "powershell_script.h"
#include "program_map.h"
#include "rebuild.h"
#include "unix_command.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace {

const wchar_t kMyApp[] = L"D:\\zelk-powershell\\myapp.exe";

using ProfileFunctionsTest = InstallerTest;

TEST_F(ProfileFunctionsTest, RunTheInstalledPrograms) {
  CopyFromBuildTree(ZELK_PROBE_CONSOLE, kMyApp);
  const ProgramMap map = {{L"myapp", kMyApp}, {L"编辑器-新版", L"D:\\工具\\编辑器.exe"}};
  ASSERT_TRUE(SaveProgramMap(kMapFile, map));
  ASSERT_TRUE(WriteDataSource(kDataSourceFile, map));
  ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
  std::string output;
  ASSERT_EQ(Run(L"", output), 0) << output;

  EXPECT_EQ(
      RunPowerShellScript(ZELK_SOURCE_DIR "/installer/profile_functions_powershell_e2e_test.ps1",
                          {"-Profile", UnixPathOf(ProfileFile()), "-MyApp", ToUtf8(kMyApp)}),
      0);
}

}  // namespace
