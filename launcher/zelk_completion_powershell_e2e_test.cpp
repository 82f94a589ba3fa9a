// zelk's completion script loaded as the README says, after the profile's
// lines, in PowerShell's full and constrained language: the script beside
// this file checks what TabExpansion2 offers and inserts for the names of
// this table.
#include <gtest/gtest.h>

#include <string>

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

const wchar_t kNamesFile[] = L"D:\\zelk-powershell-names.txt";

// The script expects food, foobar and seafood, in that order, for "fo", and
// no other name holds it. The rest are names PowerShell would misread bare.
ProgramMap CompletionMap() {
  ProgramMap map;
  for (const wchar_t* name : {
           L"food",
           L"seafood",
           L"foobar",
           L"编辑器-新版",
           L"编辑 器",
           L"\U0001F642",
           L"smile \U0001F642",
           L"my app",
           L"it's",
           L"$home",
           L"a`b",
           L"a;b",
           L"a&b",
           L"#tag",
           L"@at",
           L"-x",
           L"-c:d",
           L"\u2018a\u2019",
           L"\u201Ab\u201B",
           L"\u201Cc\u201D",
           L"\u201Ed",
           L"x\u2019y",
           L"it\u2019s",
           L"\u2013en",
           L"\u2014em",
           L"\u2015bar",
           L"x\u2013y",
           L"~",
           L"~/x",
           L"~x",
           L"a--%b",
           L"a*",
           L"a\"b",
           L"a\\b",
       }) {
    map.push_back({name, L"D:\\p\\" + std::to_wstring(map.size()) + L".exe"});
  }
  return map;
}

using CompletionTest = InstallerTest;

TEST_F(CompletionTest, OffersAndInsertsTheNames) {
  const ProgramMap map = CompletionMap();
  ASSERT_TRUE(WriteDataSource(kDataSourceFile, map));
  ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
  std::string output;
  ASSERT_EQ(Run(L"", output), 0) << output;
  std::string names;
  for (const ProgramEntry& entry : map) names += ToUtf8(entry.name) + "\n";
  WriteFileBytes(kNamesFile, names);

  for (const char* language : {"FullLanguage", "ConstrainedLanguage"}) {
    EXPECT_EQ(
        RunPowerShellScript(ZELK_SOURCE_DIR "/launcher/zelk_completion_powershell_e2e_test.ps1",
                            {"-Profile", UnixPathOf(ProfileFile()), "-Names",
                             UnixPathOf(kNamesFile), "-Language", language}),
        0)
        << language;
  }
}

TEST_F(CompletionTest, AZelkThatCannotGiveTheScriptShowsOneLine) {
  ASSERT_TRUE(WriteDataSource(kDataSourceFile, {{L"food", L"D:\\p\\food.exe"}}));
  ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
  std::string output;
  ASSERT_EQ(Run(L"", output), 0) << output;

  EXPECT_EQ(RunPowerShellScript(ZELK_SOURCE_DIR
                                "/launcher/zelk_completion_startup_powershell_e2e_test.ps1",
                                {"-Profile", UnixPathOf(ProfileFile())}),
            0);
}

}  // namespace
