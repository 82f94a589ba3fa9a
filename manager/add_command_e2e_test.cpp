// The add command as a user runs it: registering, the progress bar, the
// rebuilt launcher, and every way the command can stop or fail.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base_dir.h"
#include "command_test_support.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

const std::wstring kApp = std::wstring(kProgramDir) + L"\\myapp.exe";
const std::wstring kLauncher = std::wstring(kBaseDir) + L"\\zelk.exe";
// Judged whole, as a launcher is.
const std::string kOldLauncher = OldLauncherImage();

const std::string kBarsUpToCompile = BarsUpToCompile();

const std::string kRebuildWarning = CompileWarning("");

class AddCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTest();
    MakeProgram(kApp);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    RestoreCmd();
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    startDir_ = current;
  }

  void TearDown() override {
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    SetCurrentDirectoryW(startDir_.c_str());
    RestoreCmd();
    RestoreCompiler();
  }

  // Everything a completed add leaves when its rebuild failed.
  void ExpectStaleLauncher(const ProgramMap& map) {
    EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(map));
    EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource(map));
    EXPECT_EQ(ReadFileBytes(kLauncher), kOldLauncher);
  }

  std::wstring startDir_;
};

TEST_F(AddCommandTest, FirstRegistrationRebuildsTheLauncher) {
  ASSERT_FALSE(FileExists(kMapFile));
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  EXPECT_EQ(output, Added("myapp", kApp) + kBarsUpToCompile + Bar(3, "zelk.exe 已重编") +
                        Crlf("\n") + Ready("myapp"));

  EXPECT_EQ(ReadFileBytes(kMapFile),
            "{\n    \"myapp\": \"D:\\\\zelk-command-test\\\\myapp.exe\"\n}");
  EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource({{L"myapp", kApp}}));
  EXPECT_EQ(CompilerLog(), ExpectedCompilerCall());
  EXPECT_TRUE(FileExists(CompileLogFile()));
  EXPECT_EQ(ReadFileBytes(CompileLogFile()), "");

  // The new launcher starts the program by its name and passes the rest on.
  ASSERT_TRUE(FileExists(kLauncher));
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" myapp -h", "\n", output), 0);
  EXPECT_NE(output.find("Zelk-Plus - zelk 启动器管理工具"), std::string::npos) << output;
}

TEST_F(AddCommandTest, NameOptions) {
  struct Case {
    const wchar_t* options;
    const char* name;
  };
  const Case cases[] = {
      {L" --name a --name b", "b"},
      {L" --name", "myapp"},
      {L" extra --name x", "x"},
      {L" -n \"My Tool!\"", "My-Tool"},
  };
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  for (const Case& c : cases) {
    ResetBaseDir();
    std::string output;
    EXPECT_EQ(RunZelkPlus(kApp + c.options, output), 2) << c.name;
    EXPECT_EQ(output.substr(0, Added(c.name, kApp).size()), Added(c.name, kApp));
    EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap({{FromUtf8(c.name), kApp}}));
  }
}

TEST_F(AddCommandTest, PathsAreStoredInFull) {
  // A relative path longer than 260 characters once made full.
  std::wstring deep;
  for (int i = 0; i < 5; ++i) deep += std::wstring(60, static_cast<wchar_t>(L'a' + i)) + L"\\";
  fs::create_directories(fs::path(std::wstring(kProgramDir) + L"\\" + deep));
  MakeProgram(std::wstring(kProgramDir) + L"\\" + deep + L"deep.exe");
  MakeProgram(std::wstring(kProgramDir) + L"\\Tool.EXE");

  struct Case {
    std::wstring typed;
    std::wstring stored;
    const char* name;
  };
  const Case cases[] = {
      {L"myapp.exe", kApp, "myapp"},
      {L".\\sub\\..\\Tool.EXE", std::wstring(kProgramDir) + L"\\Tool.EXE", "Tool"},
      {deep + L"deep.exe", std::wstring(kProgramDir) + L"\\" + deep + L"deep.exe", "deep"},
  };
  ASSERT_GT(cases[2].stored.size(), 260u);
  ASSERT_TRUE(SetCurrentDirectoryW(kProgramDir));
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  for (const Case& c : cases) {
    ResetBaseDir();
    std::string output;
    EXPECT_EQ(RunZelkPlus(L"\"" + c.typed + L"\"", output), 2) << ToUtf8(c.typed);
    EXPECT_EQ(output.substr(0, Added(c.name, c.stored).size()), Added(c.name, c.stored));
    EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap({{FromUtf8(c.name), c.stored}}));
  }
}

TEST_F(AddCommandTest, RefusedPathsWriteNothing) {
  const std::wstring text = std::wstring(kProgramDir) + L"\\notes.txt";
  const std::wstring folder = std::wstring(kProgramDir) + L"\\folder.exe";
  const std::wstring missing = std::wstring(kProgramDir) + L"\\missing.exe";
  WriteFileBytes(text, "notes");
  fs::create_directories(fs::path(folder));
  const std::wstring high(1, static_cast<wchar_t>(0xD83D));
  const std::wstring low(1, static_cast<wchar_t>(0xDE00));
  const std::string kReplaced = "\xEF\xBF\xBD";
  struct Case {
    std::wstring path;
    std::string message;
  };
  const Case cases[] = {
      {missing, "文件不存在: " + ToUtf8(missing) + "\n"},
      {text, "非 .exe 文件: " + ToUtf8(text) + "\n"},
      {folder, "非 .exe 文件: " + ToUtf8(folder) + "\n"},
      // An unpaired surrogate, high or low, shows as U+FFFD.
      {std::wstring(kProgramDir) + L"\\a" + high + L"b.exe",
       "路径含有无效字符: " + ToUtf8(kProgramDir) + "\\a" + kReplaced + "b.exe\n"},
      {kApp + low, "路径含有无效字符: " + ToUtf8(kApp) + kReplaced + "\n"},
      {kApp + L" --name \"x " + high + L"\"", "名称含有无效字符: x " + kReplaced + "\n"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunZelkPlus(c.path, output), 1) << c.message;
    EXPECT_EQ(output, Crlf(c.message) + kClosingPrompt);
  }
  EXPECT_FALSE(FileExists(kMapFile));
  EXPECT_FALSE(FileExists(kDataSourceFile));
  EXPECT_FALSE(FileExists(kLauncher));
  EXPECT_EQ(CompilerLog(), "");
}

TEST_F(AddCommandTest, UnreadableMapIsLeftAsItWas) {
  for (const char* map : {"{\n    \"a\": \"b\"\n", " \n"}) {
    WriteFileBytes(kMapFile, map);
    std::string output;
    EXPECT_EQ(RunZelkPlus(kApp, output), 1);
    EXPECT_EQ(output, Crlf("无法读取 JSON。\n") + kClosingPrompt);
    EXPECT_EQ(ReadFileBytes(kMapFile), map);
  }
  EXPECT_FALSE(FileExists(kDataSourceFile));
  EXPECT_EQ(CompilerLog(), "");
}

TEST_F(AddCommandTest, RegisteredPathGivesItsStoredName) {
  const std::string map = "{\n    \"MyApp\": \"D:\\\\ZELK-COMMAND-TEST\\\\MYAPP.EXE\"\n}";
  WriteFileBytes(kMapFile, map);
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  EXPECT_EQ(output, Crlf("该程序已注册为: MyApp\n") + kClosingPrompt);
  EXPECT_EQ(ReadFileBytes(kMapFile), map);
  EXPECT_FALSE(FileExists(kDataSourceFile));
  EXPECT_EQ(CompilerLog(), "");
}

TEST_F(AddCommandTest, EmptyMapFileIsAFirstRegistration) {
  WriteFileBytes(kMapFile, "");
  WriteFileBytes(kLauncher, kOldLauncher);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 2);
  EXPECT_EQ(output,
            Added("myapp", kApp) + kBarsUpToCompile + kRebuildWarning + AddedNotRebuilt("myapp"));
  ExpectStaleLauncher({{L"myapp", kApp}});
}

TEST_F(AddCommandTest, FileThatCannotBeWrittenStopsTheRun) {
  const std::string other = "{\n    \"other\": \"C:\\\\other.exe\"\n}";
  const std::string saved = FormatProgramMap({{L"myapp", kApp}});
  const std::string atStart = Added("myapp", kApp) + Bar(0, "正在开始...");
  struct Case {
    const wchar_t* held;
    std::string map;  // before the run
    DWORD shareMode;
    std::string output;
    std::string mapAfter;
  };
  // A reader lets the map be read but not replaced; a holder that allows
  // nobody blocks even the read, which an empty map does not need, and keeps
  // the data source from being written.
  const Case cases[] = {
      {kMapFile, other, FILE_SHARE_READ, atStart + Crlf("写入 JSON 失败。\n"), other},
      {kMapFile, "", 0, atStart + Crlf("写入 JSON 失败。\n"), ""},
      {kDataSourceFile, "", 0, atStart + Bar(1, "JSON 已更新") + Crlf("写入 CPP 数据文件失败。\n"),
       saved},
  };
  for (const Case& c : cases) {
    ResetBaseDir();
    WriteFileBytes(kMapFile, c.map);
    WriteFileBytes(kDataSourceFile, "old table");
    WriteFileBytes(kLauncher, kOldLauncher);
    HANDLE held = HoldOpen(c.held, c.shareMode);
    std::string output;
    EXPECT_EQ(RunZelkPlus(kApp, output), 1) << c.output;
    CloseHandle(held);
    EXPECT_EQ(output, c.output + kClosingPrompt);
    EXPECT_EQ(ReadFileBytes(kMapFile), c.mapAfter);
    EXPECT_EQ(ReadFileBytes(kDataSourceFile), "old table");
    EXPECT_EQ(ReadFileBytes(kLauncher), kOldLauncher);
  }
  EXPECT_EQ(CompilerLog(), "");
}

// The entry stays registered and the launcher as it was; the add says so
// instead of promising a start, and exits with a code of its own.
TEST_F(AddCommandTest, FailedCompileSaysWhyAndClaimsNoStart) {
  std::vector<std::string> noisyTail;
  for (int i = 4; i <= 13; ++i) {
    noisyTail.push_back("zelk_main.cpp:" + std::to_string(i) + ": error: fault " +
                        std::to_string(i));
  }
  struct Case {
    const char* what;
    const wchar_t* mode;  // ZELK_FAKE_GXX
    bool compilerMissing;
    std::string reason;
    bool compilerRuns;
  };
  const Case cases[] = {
      {"fails silently", L"fail", false, "", true},
      {"missing at its path", nullptr, true, NoCompilerLine(), false},
      // Both streams, more lines than the warning shows.
      {"writes to both streams", L"noisy", false, CompileLogLines(noisyTail), true},
      {"ends as a missing DLL does", L"dll", false,
       "g++ 缺少它需要的 DLL，无法运行 (0xC0000135)。\n", false},
  };
  for (const Case& c : cases) {
    ResetBaseDir();
    ClearCompilerLog();
    WriteFileBytes(kLauncher, kOldLauncher);
    WriteFileBytes(CompileLogFile(), "an older compile's words\n");
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", c.mode);
    if (c.compilerMissing) HideCompiler();
    std::string output;
    EXPECT_EQ(RunZelkPlus(kApp, output), 2) << c.what;
    RestoreCompiler();
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    EXPECT_EQ(output, Added("myapp", kApp) + kBarsUpToCompile + CompileWarning(c.reason) +
                          AddedNotRebuilt("myapp"))
        << c.what;
    ExpectStaleLauncher({{L"myapp", kApp}});
    EXPECT_EQ(CompilerLog(), c.compilerRuns ? ExpectedCompilerCall() : "") << c.what;
    // Replaced at every rebuild.
    EXPECT_EQ(ReadFileBytes(CompileLogFile()).find("older"), std::string::npos) << c.what;
  }
}

// The real compiler's own message reaches the warning.
TEST_F(AddCommandTest, CompileErrorShowsTheCompilersMessage) {
  WriteFileBytes(std::wstring(kBaseDir) + L"\\zelk_main.cpp", "#error broken on purpose\n");
  WriteFileBytes(kLauncher, kOldLauncher);
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 2);
  const std::string log = ReadFileBytes(CompileLogFile());
  EXPECT_NE(log.find("#error broken on purpose"), std::string::npos) << log;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    const size_t end = log.find('\n', start);
    lines.push_back(log.substr(start, end - start));
    start = end == std::string::npos ? log.size() : end + 1;
  }
  if (lines.size() > 10) lines.erase(lines.begin(), lines.end() - 10);
  EXPECT_EQ(output, Added("myapp", kApp) + kBarsUpToCompile +
                        CompileWarning(CompileLogLines(lines)) + AddedNotRebuilt("myapp"));
  ExpectStaleLauncher({{L"myapp", kApp}});
}

// The repair's rebuild, for a map the launcher does not know, says so too.
TEST_F(AddCommandTest, RepairRebuildNamesAMissingCompilerToo) {
  std::string output;
  ASSERT_EQ(RunZelkPlus(kApp, output), 0);
  WriteFileBytes(kMapFile, FormatProgramMap({{L"myapp", kApp}, {L"other", L"C:\\other.exe"}}));
  HideCompiler();
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  RestoreCompiler();
  EXPECT_EQ(output, Crlf("警告: zelk.exe 与已注册的程序不一致，重新编译失败。\n" +
                         NoCompilerLine() + "该程序已注册为: myapp\n") +
                        kClosingPrompt);
}

TEST_F(AddCommandTest, CompilerThatCannotBeStarted) {
  WriteFileBytes(kLauncher, kOldLauncher);
  HideCmd();
  std::string output;
  const int code = RunZelkPlus(kApp, output);
  RestoreCmd();
  EXPECT_EQ(code, 2);
  EXPECT_EQ(output, Added("myapp", kApp) + kBarsUpToCompile + Crlf("无法启动 g++ (错误: 2)\n") +
                        kRebuildWarning + AddedNotRebuilt("myapp"));
  ExpectStaleLauncher({{L"myapp", kApp}});
  EXPECT_EQ(CompilerLog(), "");
}

// A cmd.exe dropped into the manager's folder or the user's current folder
// is not what rebuilds the launcher: the system's interpreter is.
TEST_F(AddCommandTest, PlantedCmdIsNotRun) {
  MakeProgram(std::wstring(kBaseDir) + L"\\cmd.exe");
  MakeProgram(std::wstring(kProgramDir) + L"\\cmd.exe");
  ASSERT_TRUE(SetCurrentDirectoryW(kProgramDir));
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  EXPECT_EQ(output, Added("myapp", kApp) + kBarsUpToCompile + Bar(3, "zelk.exe 已重编") +
                        Crlf("\n") + Ready("myapp"));
  EXPECT_EQ(CompilerLog(), ExpectedCompilerCall());
}

// Takes over a minute: run on demand (ctest -C Slow -L slow).
TEST_F(AddCommandTest, DISABLED_CompilerThatOutlastsTheWait) {
  WriteFileBytes(kLauncher, kOldLauncher);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"sleep:65");
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 2);
  EXPECT_EQ(output, Added("myapp", kApp) + kBarsUpToCompile +
                        CompileWarning("编译超过 60 秒，已停止。\n") + AddedNotRebuilt("myapp"));
  ExpectStaleLauncher({{L"myapp", kApp}});

  // The compile was ended with the run: past the moment it would have
  // written the launcher, the old one is still there.
  Sleep(10000);
  EXPECT_EQ(ReadFileBytes(kLauncher), kOldLauncher);
  EXPECT_EQ(CompilerLog(), ExpectedCompilerCall());
}

}  // namespace
