// zelk-plus --rebuild as a user runs it once the compiler works again: the
// launcher rebuilt from the map, with the bar, after the repair every
// changing run does first.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base_dir.h"
#include "command_test_support.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace {

const std::wstring kApp = std::wstring(kProgramDir) + L"\\myapp.exe";

std::string RebuildBars() {
  return Bar(1, "JSON 已读取") + Bar(2, "CPP 已生成") + Bar(2, "正在编译 zelk.exe ...");
}

std::string Rebuilt(size_t count) {
  return RebuildBars() + Bar(3, "zelk.exe 已重编") +
         Crlf("\n\n已重新编译 zelk.exe，共 " + std::to_string(count) + " 个程序。\n") +
         kClosingPrompt;
}

class RebuildCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTest();
    MakeProgram(kApp);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  }

  void TearDown() override {
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    RestoreCompiler();
  }
};

// The first day: the add registered the program while no compiler was at
// its path; once it is there, --rebuild makes the launcher that starts it.
TEST_F(RebuildCommandTest, AfterTheCompilerComesBackZelkStartsTheNewName) {
  HideCompiler();
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 2);
  EXPECT_FALSE(FileExists(kLauncherFile));
  EXPECT_EQ(RunZelkPlus(L"--rebuild", output), 2);
  EXPECT_EQ(output, RebuildBars() + CompileWarning(NoCompilerLine()) + kClosingPrompt);
  RestoreCompiler();

  EXPECT_EQ(RunZelkPlus(L"--rebuild", output), 0);
  EXPECT_EQ(output, Rebuilt(1));
  EXPECT_EQ(CompilerLog(), ExpectedCompilerCall());
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" myapp -h", "\n", output), 0);
  EXPECT_NE(output.find("Zelk-Plus - zelk 启动器管理工具"), std::string::npos) << output;
}

// No map yet, or an empty one: a launcher that knows no program.
TEST_F(RebuildCommandTest, EmptyMapGivesALauncherOfNoPrograms) {
  for (bool mapFile : {false, true}) {
    ResetBaseDir();
    if (mapFile) WriteFileBytes(kMapFile, "{\n}");
    std::string output;
    EXPECT_EQ(RunZelkPlus(L"--rebuild", output), 0) << mapFile;
    EXPECT_EQ(output, Rebuilt(0)) << mapFile;
    EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
    EXPECT_EQ(output, LauncherList({}));
  }
}

TEST_F(RebuildCommandTest, FailuresSayWhyAndLeaveTheMap) {
  const std::string map = FormatProgramMap({{L"myapp", kApp}});
  struct Case {
    const char* what;
    std::string mapFile;
    const wchar_t* mode;  // ZELK_FAKE_GXX
    int code;
    std::string output;
  };
  const Case cases[] = {
      {"compile fails", map, L"fail", 2, RebuildBars() + CompileWarning("")},
      {"map unreadable", "{\n    \"a\": \"b\"\n", nullptr, 1, Crlf("无法读取 JSON。\n")},
  };
  for (const Case& c : cases) {
    ResetBaseDir();
    ClearCompilerLog();
    WriteFileBytes(kMapFile, c.mapFile);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", c.mode);
    std::string output;
    EXPECT_EQ(RunZelkPlus(L"--rebuild", output), c.code) << c.what;
    EXPECT_EQ(output, c.output + kClosingPrompt) << c.what;
    EXPECT_EQ(ReadFileBytes(kMapFile), c.mapFile) << c.what;
    EXPECT_FALSE(FileExists(kLauncherFile)) << c.what;
  }
}

// What an ended link left is put right first, as by an add or a remove.
TEST_F(RebuildCommandTest, RepairsFirst) {
  WriteFileBytes(kLauncherFile, "MZ" + std::string(4094, '\0'));
  std::string output;
  EXPECT_EQ(RunZelkPlus(L"--rebuild", output), 0);
  EXPECT_EQ(output, Crlf("已修复: 已删除不完整的 zelk.exe。\n") + Rebuilt(0));
}

}  // namespace
