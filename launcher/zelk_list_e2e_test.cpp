// zelk's list as a console shows it: the programs in the table's order, and
// the paths lined up whatever the names hold, each character taking the
// columns Unicode's East Asian Width gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_dir.h"
#include "data_source.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "rebuild.h"
#include "utf8.h"
#include "zelk_e2e_test_support.h"

namespace {

TEST(LauncherListTest, PathsLineUpAfterWideNarrowAndZeroWidthCharacters) {
  ResetBaseDir();
  struct Row {
    const wchar_t* name;
    int width;
  };
  const Row rows[] = {
      {L"tea-\u2615", 6},        // HOT BEVERAGE, wide
      {L"cafe\u0301", 4},        // a combining accent
      {L"emoji-\U0001F600", 8},  // a wide character beyond the first plane
      {L"math-\U0001D400", 6},   // a narrow one
      {L"ext-b-\U00020000", 8},  // CJK beyond the first plane
      {L"joiner-\u200D", 7},     // zero width joiner
      {L"lone-\xD83D", 6},       // half a pair prints as U+FFFD
      {L"\u4E2D\u6587\u540D\u79F0", 8},
  };
  ProgramMap map;
  for (const Row& row : rows) map.push_back({row.name, std::wstring(L"D:\\p\\") + row.name});
  ASSERT_TRUE(SaveProgramMap(kMapFile, map));
  ASSERT_TRUE(WriteDataSource(kDataSourceFile, map));
  DeleteFileW((std::wstring(kBaseDir) + L"\\zelk.exe").c_str());
  ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";

  std::vector<int> widths;
  for (const Row& row : rows) widths.push_back(row.width);
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList(map, widths));
}

}  // namespace

namespace zelk_e2e {
namespace {

TEST_F(LauncherTest, ListsTheProgramsAlignedInTableOrder) {
  std::string output;
  EXPECT_EQ(RunZelk(L"", output), 0);
  EXPECT_EQ(output, Crlf("\n已注册 5 个程序:\n\n"
                         "  probe        " +
                         ToUtf8(kConsoleProbe) +
                         "\n"
                         "  probe-gui    " +
                         ToUtf8(kGuiProbe) +
                         "\n"
                         "  编辑器-新版  " +
                         ToUtf8(kConsoleProbe) +
                         "\n"
                         "  gone         " +
                         ToUtf8(kMissing) +
                         "\n"
                         "  notexe       " +
                         ToUtf8(kNotAProgram) + "\n"));
}

}  // namespace
}  // namespace zelk_e2e
