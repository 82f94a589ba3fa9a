// The remove command as a user runs it: the count-down bar, every entry of
// the name gone, the rebuilt launcher, and every way the command can stop.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "base_dir.h"
#include "command_test_support.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace {

const std::wstring kApp = std::wstring(kProgramDir) + L"\\myapp.exe";
const std::wstring kOther = std::wstring(kProgramDir) + L"\\other.exe";
const std::wstring kLauncher = std::wstring(kBaseDir) + L"\\zelk.exe";
// Judged whole, as a launcher is.
const std::string kOldLauncher = OldLauncherImage();
const std::string kOldTable = "old table";

// Two entries of one name in ASCII case, as only a hand-edited map has them.
const ProgramMap kThree = {
    {L"myapp", kApp}, {L"tool", kOther}, {L"MyApp", std::wstring(kProgramDir) + L"\\b.exe"}};
const ProgramMap kToolOnly = {{L"tool", kOther}};

const std::string kRemovedBars = Bar(3, "正在移除...") + Bar(2, "JSON 已更新") +
                                 Bar(1, "CPP 已更新") + Bar(0, "zelk.exe 已重编");

class RemoveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTest();
    MakeProgram(kApp);
    MakeProgram(kOther);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    RestoreCmd();
  }

  void TearDown() override {
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    RestoreCmd();
    RestoreCompiler();
  }

  // The map, an old data source and an old launcher, as a past add left them.
  void Prepare(const ProgramMap& map) {
    WriteFileBytes(kMapFile, FormatProgramMap(map));
    WriteFileBytes(kDataSourceFile, kOldTable);
    WriteFileBytes(kLauncher, kOldLauncher);
  }
};

TEST_F(RemoveCommandTest, RemovesEveryEntryOfTheNameAndRebuilds) {
  Prepare(kThree);
  std::string output;
  EXPECT_EQ(RunZelkPlus(L"--remove MYAPP", output), 0);
  EXPECT_EQ(output, kRemovedBars + Crlf("\n\n已移除: MYAPP\n") + kClosingPrompt);
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(kToolOnly));
  EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource(kToolOnly));
  EXPECT_EQ(CompilerLog(), ExpectedCompilerCall());

  // The new launcher knows the entry that stayed and no longer the removed one.
  ASSERT_NE(ReadFileBytes(kLauncher), kOldLauncher);
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" tool -h", "\n", output), 0);
  EXPECT_NE(output.find("Zelk-Plus - zelk 启动器管理工具"), std::string::npos) << output;
  EXPECT_NE(RunProgram(InBaseDir(L"zelk.exe") + L" myapp -h", "\n", output), 0);
  EXPECT_EQ(output.find("Zelk-Plus - zelk 启动器管理工具"), std::string::npos) << output;
}

TEST_F(RemoveCommandTest, RemovingTheOnlyEntryLeavesEmptyFiles) {
  Prepare(kToolOnly);
  std::string output;
  EXPECT_EQ(RunZelkPlus(L"-r tool", output), 0);
  EXPECT_EQ(output, kRemovedBars + Crlf("\n\n已移除: tool\n") + kClosingPrompt);
  EXPECT_EQ(ReadFileBytes(kMapFile), "\x7B\x0A\x7D");
  EXPECT_EQ(ReadFileBytes(kDataSourceFile).size(), 918u);
  EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource({}));
  EXPECT_NE(ReadFileBytes(kLauncher), kOldLauncher);
}

TEST_F(RemoveCommandTest, StopsBeforeWritingWhenTheMapSaysNo) {
  struct Case {
    const char* map;  // nullptr: no map file
    const wchar_t* target;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, L"tool", "无法读取 JSON。\n"},
      {"{\n    \"tool\": \"C:\\\\other.exe\"\n", L"tool", "无法读取 JSON。\n"},
      {"{\n    \"tool\": \"C:\\\\other.exe\"\n}", L"tools", "未找到: tools\n"},
  };
  for (const Case& c : cases) {
    ResetBaseDir();
    if (c.map) WriteFileBytes(kMapFile, c.map);
    std::string output;
    EXPECT_EQ(RunZelkPlus(std::wstring(L"--remove ") + c.target, output), 1) << c.message;
    EXPECT_EQ(output, Crlf(c.message) + kClosingPrompt);
    EXPECT_EQ(ReadFileBytes(kMapFile), c.map ? c.map : "");
    EXPECT_EQ(FileExists(kMapFile), c.map != nullptr);
    EXPECT_FALSE(FileExists(kDataSourceFile));
  }
  EXPECT_EQ(CompilerLog(), "");
}

TEST_F(RemoveCommandTest, FileThatCannotBeWrittenStopsTheRun) {
  struct Case {
    const wchar_t* held;
    DWORD shareMode;
    const char* message;
    ProgramMap mapAfter;
  };
  // Another reader lets the map load but not be replaced; a holder that
  // allows nobody keeps the data source from being written.
  const Case cases[] = {
      {kMapFile, FILE_SHARE_READ, "写入 JSON 失败。\n", kThree},
      {kDataSourceFile, 0, "写入 CPP 数据文件失败。\n", kToolOnly},
  };
  for (const Case& c : cases) {
    ResetBaseDir();
    Prepare(kThree);
    HANDLE held = HoldOpen(c.held, c.shareMode);
    std::string output;
    EXPECT_EQ(RunZelkPlus(L"--remove myapp", output), 1) << c.message;
    CloseHandle(held);
    EXPECT_EQ(output, Crlf(c.message) + kClosingPrompt);
    EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(c.mapAfter));
    EXPECT_EQ(ReadFileBytes(kDataSourceFile), kOldTable);
    EXPECT_EQ(ReadFileBytes(kLauncher), kOldLauncher);
  }
  EXPECT_EQ(CompilerLog(), "");
}

// The entries are gone from the map and the launcher is as it was: the
// remove says so and why, and exits with a code of its own.
TEST_F(RemoveCommandTest, FailedRebuildSaysWhyAndThatZelkStillStartsIt) {
  struct Case {
    const char* what;
    bool hideCmd;
    bool hideCompiler;
    const wchar_t* mode;  // ZELK_FAKE_GXX
    std::string before;   // what comes between the bar and the warning
    std::string reason;
  };
  const Case cases[] = {
      {"fails", false, false, L"fail", "", ""},
      {"no cmd.exe", true, false, nullptr, Crlf("无法启动 g++ (错误: 2)\n"), ""},
      {"no compiler", false, true, nullptr, "", NoCompilerLine()},
      {"a missing DLL", false, false, L"dll", "",
       "g++ 缺少它需要的 DLL，无法运行 (0xC0000135)。\n"},
  };
  for (const Case& c : cases) {
    ResetBaseDir();
    ClearCompilerLog();
    Prepare(kThree);
    if (c.hideCmd) HideCmd();
    if (c.hideCompiler) HideCompiler();
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", c.mode);
    std::string output;
    const int code = RunZelkPlus(L"--remove myapp", output);
    RestoreCmd();
    RestoreCompiler();
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    EXPECT_EQ(code, 2) << c.what;
    EXPECT_EQ(output, Bar(3, "正在移除...") + c.before + RemovedNotRebuilt("myapp", c.reason))
        << c.what;
    EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(kToolOnly));
    EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource(kToolOnly));
    EXPECT_EQ(ReadFileBytes(kLauncher), kOldLauncher);
    EXPECT_EQ(CompilerLog(), c.mode && wcscmp(c.mode, L"fail") == 0 ? ExpectedCompilerCall() : "")
        << c.what;
  }
}

}  // namespace
