// Programs at awkward paths, end to end: registered by zelk-plus, listed by
// zelk-plus and zelk, started by zelk with arguments, and removed. The paths
// hold CJK, emoji (surrogate pairs), blanks, & % ^ ! ' and parentheses, and
// one lies deeper than 260 characters and is typed as a relative path.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

const std::wstring kOddDir = L"D:\\zelk-odd-test";

std::wstring DeepFolder() {
  std::wstring folder = L"深 层";
  for (int level = 0; level < 12; ++level) {
    folder += L"\\目录 (层 " + std::to_wstring(level) + L") & \U0001F600 with a longer name";
  }
  return folder;
}

struct OddProgram {
  std::wstring typed;    // as given to zelk-plus, relative to kOddDir
  std::wstring options;  // after the path
  std::wstring path;     // as stored
  std::string name;
  int nameColumns;  // in zelk's listing
};

std::vector<OddProgram> OddPrograms() {
  const std::wstring plain = L"空格 & 100% ^ !(括号)'引号\\程序 \U0001F600 名.exe";
  const std::wstring deep = DeepFolder() + L"\\probe_console.exe";
  const std::wstring marks = L"%PATH%\\a&b^c!d'e(f).exe";
  return {
      {plain, L"", kOddDir + L"\\" + plain, "程序-\xF0\x9F\x98\x80-名", 10},
      {deep, L" --name \"深 \U0001F600's tool!\"", kOddDir + L"\\" + deep,
       "深-\xF0\x9F\x98\x80's-tool", 12},
      {marks, L"", kOddDir + L"\\" + marks, "a-b-c-d'e-f", 11},
  };
}

TEST(OddPathsTest, RegisteredListedStartedAndRemoved) {
  ResetBaseDir();
  std::error_code ignored;
  fs::remove_all(fs::path(kOddDir), ignored);
  const std::vector<OddProgram> programs = OddPrograms();
  for (const OddProgram& program : programs) CopyFromBuildTree(ZELK_PROBE_CONSOLE, program.path);
  ASSERT_GT(programs[1].typed.size(), 260u);
  ASSERT_GT(programs[1].path.size(), 260u);
  const std::wstring startFolder = CurrentFolder();
  ASSERT_TRUE(SetCurrentDirectoryW(kOddDir.c_str()));

  ProgramMap map;
  for (const OddProgram& program : programs) {
    std::string output;
    EXPECT_EQ(RunZelkPlus(L"\"" + program.typed + L"\"" + program.options, output), 0);
    EXPECT_EQ(output, CompletedAdd(program.name, program.path));
    map.push_back({FromUtf8(program.name), program.path});
  }
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(map));

  std::string output;
  EXPECT_EQ(RunZelkPlus(L"--list", output), 0);
  EXPECT_EQ(output, ManagerList(map));
  std::vector<int> nameColumns;
  nameColumns.reserve(programs.size());
  for (const OddProgram& program : programs) nameColumns.push_back(program.nameColumns);
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList(map, nameColumns));

  // Each starts in the current folder and gets the arguments as typed.
  const std::wstring typed = L" \"a b\" 100% ^ ! 'q' (x) & \U0001F600 工具";
  const std::vector<std::string> received = {
      "a b", "100%", "^", "!", "'q'", "(x)", "&", "\xF0\x9F\x98\x80", "工具"};
  for (const OddProgram& program : programs) {
    EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" \"" + FromUtf8(program.name) + L"\"" + typed,
                         "", output),
              0)
        << program.name;
    EXPECT_EQ(output, Crlf(ProbeReport(kOddDir, program.path, received))) << program.name;
  }

  for (const OddProgram& program : programs) {
    EXPECT_EQ(RunZelkPlus(L"--remove \"" + FromUtf8(program.name) + L"\"", output), 0);
    EXPECT_EQ(output, CompletedRemove(program.name));
  }
  EXPECT_EQ(ReadFileBytes(kMapFile), "{\n}");
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList({}));
  SetCurrentDirectoryW(startFolder.c_str());
}

}  // namespace
