// zelk as a user gets it: built from the installed sources and a generated
// data source by the same rebuild zelk-plus runs, starting the test probes
// (testing/probe.cpp) that report what they were given.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base_dir.h"
#include "data_source.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "rebuild.h"
#include "unix_command.h"
#include "utf8.h"

namespace {

const std::wstring kZelk = std::wstring(kBaseDir) + L"\\zelk.exe";
const std::wstring kTestDir = L"D:\\zelk-launcher-test";
const std::wstring kConsoleProbe = kTestDir + L"\\命令 行\\probe_console.exe";
const std::wstring kGuiProbe = kTestDir + L"\\图形 界面\\probe_gui.exe";
const std::wstring kMissing = kTestDir + L"\\gone.exe";
const std::wstring kNotAProgram = kTestDir + L"\\not-a-program.exe";
const std::wstring kWorkDir = kTestDir + L"\\工作 目录";
const std::wstring kReport = kTestDir + L"\\report.txt";
const std::wstring kPids = kTestDir + L"\\pids.txt";

const wchar_t kCodePageFile[] = L"D:\\zelk-launcher-test\\codepage.txt";

const char* const kProbeVariables[] = {"ZELK_PROBE_OUT",      "ZELK_PROBE_PIDS",
                                       "ZELK_PROBE_CODEPAGE", "ZELK_PROBE_SPAWN",
                                       "ZELK_PROBE_SLEEP",    "ZELK_PROBE_EXIT"};

// The programs the tests start, where the maps say they are.
void PrepareTestDir() {
  CreateDirectoryW(kTestDir.c_str(), nullptr);
  CreateDirectoryW(kWorkDir.c_str(), nullptr);
  CopyFromBuildTree(ZELK_PROBE_CONSOLE, kConsoleProbe);
  CopyFromBuildTree(ZELK_PROBE_GUI, kGuiProbe);
  WriteFileBytes(kNotAProgram, "echo not a program\r\n");
}

// The data source for `map` in the base directory and zelk.exe built from it.
void BuildLauncher(const ProgramMap& map) {
  ASSERT_TRUE(WriteDataSource(kDataSourceFile, map));
  DeleteFileW(kZelk.c_str());
  ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
}

int RunZelk(const std::wstring& arguments, std::string& output) {
  return RunProgram(InBaseDir(L"zelk.exe") + arguments, "", output);
}

void SetVariable(const char* name, const std::wstring& value) {
  SetEnvironmentVariableW(FromUtf8(name).c_str(), value.c_str());
}

std::string SystemText(DWORD error) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, 512, nullptr);
  while (length > 0 &&
         (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ')) {
    --length;
  }
  return ToUtf8(std::wstring(text, length));
}

// The process ids the probes wrote, once there are `count` of them.
std::vector<DWORD> WaitForPids(size_t count) {
  std::vector<DWORD> pids;
  for (int attempt = 0; attempt < 600 && pids.size() < count; ++attempt) {
    Sleep(50);
    pids.clear();
    const std::string text = ReadFileBytes(kPids);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      pids.push_back(static_cast<DWORD>(std::stoul(text.substr(start, end - start))));
    }
  }
  EXPECT_EQ(pids.size(), count) << "the probes did not all start";
  return pids;
}

const ProgramMap& ProbeMap() {
  static const ProgramMap map = {
      {L"probe", kConsoleProbe}, {L"probe-gui", kGuiProbe}, {L"编辑器-新版", kConsoleProbe},
      {L"gone", kMissing},       {L"notexe", kNotAProgram},
  };
  return map;
}

class LauncherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetBaseDir();
    PrepareTestDir();
    BuildLauncher(ProbeMap());
  }

  void SetUp() override {
    ASSERT_TRUE(FileExists(kZelk)) << "no launcher to test";
    DeleteFileW(kReport.c_str());
    DeleteFileW(kPids.c_str());
    previousFolder_ = CurrentFolder();
    SetCurrentDirectoryW(kWorkDir.c_str());
  }

  void TearDown() override {
    SetCurrentDirectoryW(previousFolder_.c_str());
    for (const char* name : kProbeVariables)
      SetEnvironmentVariableW(FromUtf8(name).c_str(), nullptr);
  }

  std::wstring previousFolder_;
};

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

TEST_F(LauncherTest, UsageAndOptions) {
  const std::string usage =
      "\nzelk - 按名称启动已注册的程序\n\n"
      "用法:\n"
      "  zelk                          列出所有程序\n"
      "  zelk <名称> [参数...]         启动程序，名称可只写一部分\n"
      "  zelk --wait <名称> [参数...]  启动并等待图形界面程序结束\n"
      "  zelk --path <名称>            显示程序的路径，不启动它\n"
      "  zelk --complete <文本>        列出以文本开头或含有文本的名称\n"
      "  zelk --completion powershell  输出 PowerShell 的名称补全脚本\n"
      "  zelk --version                显示版本\n"
      "  zelk --help                   显示帮助\n\n"
      "添加或移除程序: zelk-plus --help\n";
  // The project's version, which the shipped source must say.
  const std::string version = "zelk " ZELK_VERSION "\n";
  struct Case {
    const wchar_t* arguments;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {L" -h", 0, usage},
      {L" --help probe", 0, usage},
      {L" --wait --help", 0, usage},
      {L" --wait", 1, usage},
      {L" --path", 1, usage},
      {L" --path --help", 0, usage},
      {L" --version", 0, version},
      {L" --version probe", 0, version},
      {L" --wait --version", 0, version},
      {L" --list", 1, "未知选项: --list\n输入 zelk --help 查看用法。\n"},
      {L" -H", 1, "未知选项: -H\n输入 zelk --help 查看用法。\n"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunZelk(c.arguments, output), c.exitCode) << ToUtf8(c.arguments);
    EXPECT_EQ(output, Crlf(c.output)) << ToUtf8(c.arguments);
  }
}

TEST_F(LauncherTest, StartsByExactOrSingleFuzzyMatchInTheCurrentFolder) {
  const std::string fuzzy = "匹配到: 编辑器-新版\n  -> " + ToUtf8(kConsoleProbe) + "\n";
  struct Case {
    const wchar_t* arguments;
    std::string before;
  };
  // An exact name wins over the longer names that contain it; case does not
  // matter for ASCII letters.
  for (const Case& c :
       {Case{L" probe", ""}, Case{L" PROBE", ""}, Case{L" 编辑", fuzzy}, Case{L" 器-新", fuzzy}}) {
    std::string output;
    EXPECT_EQ(RunZelk(c.arguments, output), 0) << ToUtf8(c.arguments);
    EXPECT_EQ(output, Crlf(c.before + ProbeReport(kWorkDir, kConsoleProbe, {})))
        << ToUtf8(c.arguments);
  }
}

TEST_F(LauncherTest, PassesArgumentsOnUnchanged) {
  // zelk's own command line as typed, and the arguments it stands for.
  const std::wstring typed =
      L" probe plain \"with space\" \"\" \"quote\\\"inside\" trailing\\ \"ends in\\\\\" "
      L"\\\\server\\share\\ back\\\\\\\"slash \"tab\there\" 新 \"新 参数\" * ?.txt %PATH% a&b|c ^ "
      L"-h --wait \"line\nfeed\"";
  const std::vector<std::string> received = {"plain",
                                             "with space",
                                             "",
                                             "quote\"inside",
                                             "trailing\\",
                                             "ends in\\",
                                             "\\\\server\\share\\",
                                             "back\\\"slash",
                                             "tab\there",
                                             "新",
                                             "新 参数",
                                             "*",
                                             "?.txt",
                                             "%PATH%",
                                             "a&b|c",
                                             "^",
                                             "-h",
                                             "--wait",
                                             "line\nfeed"};
  std::string output;
  EXPECT_EQ(RunZelk(typed, output), 0);
  EXPECT_EQ(output, Crlf(ProbeReport(kWorkDir, kConsoleProbe, received)));
}

TEST_F(LauncherTest, ReturnsTheProgramsExitCode) {
  for (const wchar_t* code : {L"0", L"3", L"255", L"1000"}) {
    SetVariable("ZELK_PROBE_EXIT", code);
    std::string output;
    EXPECT_EQ(RunZelk(L" probe", output), _wtoi(code));
  }
}

TEST_F(LauncherTest, ReportsNoMatchAndSeveralMatches) {
  struct Case {
    const wchar_t* arguments;
    std::string output;
  };
  const Case cases[] = {
      {L" xyz", "未找到程序: xyz\n输入 zelk 查看所有程序。\n"},
      {L" \"\"", "未找到程序: \n输入 zelk 查看所有程序。\n"},
      {L" \"probe gui\"",
       "未找到程序: probe gui\n你是不是要找: probe-gui\n输入 zelk 查看所有程序。\n"},
      {L" prob",
       "\"prob\" 匹配到 2 个程序:\n\n"
       "  probe      " +
           ToUtf8(kConsoleProbe) +
           "\n"
           "  probe-gui  " +
           ToUtf8(kGuiProbe) +
           "\n"
           "\n请输入更完整的名称。\n"},
      {L" G",
       "\"G\" 匹配到 2 个程序:\n\n"
       "  probe-gui  " +
           ToUtf8(kGuiProbe) +
           "\n"
           "  gone       " +
           ToUtf8(kMissing) +
           "\n"
           "\n请输入更完整的名称。\n"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunZelk(c.arguments, output), 1) << ToUtf8(c.arguments);
    EXPECT_EQ(output, Crlf(c.output)) << ToUtf8(c.arguments);
  }
}

TEST_F(LauncherTest, MissingProgramAndFailedStartGiveTheSystemsReason) {
  std::string output;
  EXPECT_EQ(RunZelk(L" gone", output), 1);
  EXPECT_EQ(output, Crlf("程序文件不存在: " + ToUtf8(kMissing) +
                         "\n原因: " + SystemText(ERROR_FILE_NOT_FOUND) + " (错误: 2)\n"));

  // The reason names the program where the system's text has its insert.
  std::string reason = SystemText(ERROR_BAD_EXE_FORMAT);
  const size_t insert = reason.find("%1");
  if (insert != std::string::npos) reason.replace(insert, 2, ToUtf8(kNotAProgram));
  EXPECT_EQ(RunZelk(L" notexe", output), 1);
  EXPECT_EQ(output,
            Crlf("无法启动: " + ToUtf8(kNotAProgram) + "\n原因: " + reason + " (错误: 193)\n"));
}

TEST_F(LauncherTest, GuiProgramStartsDetachedInItsOwnFolder) {
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_PIDS", kPids);
  SetVariable("ZELK_PROBE_SLEEP", L"60");
  std::string output;
  EXPECT_EQ(RunZelk(L" probe-gui \"an argument\"", output), 0) << "returns at once";
  EXPECT_EQ(output, "");
  const std::vector<DWORD> pids = WaitForPids(1);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_FALSE(EndsWithin(pids[0], 1000)) << "the program outlives zelk";
  const std::wstring folder = kGuiProbe.substr(0, kGuiProbe.find_last_of(L'\\'));
  EXPECT_EQ(ReadFileBytes(kReport), ProbeReport(folder, kGuiProbe, {"an argument"}));
}

TEST_F(LauncherTest, WaitReturnsTheGuiProgramsExitCode) {
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_SLEEP", L"1");
  SetVariable("ZELK_PROBE_EXIT", L"42");
  std::string output;
  EXPECT_EQ(RunZelk(L" --wait probe-gui", output), 42);
  EXPECT_EQ(output, "");
  EXPECT_TRUE(FileExists(kReport));
}

TEST_F(LauncherTest, ConsoleProgramAndWhatItStartsDieWithZelk) {
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_PIDS", kPids);
  SetVariable("ZELK_PROBE_SLEEP", L"60");
  SetVariable("ZELK_PROBE_SPAWN", L"60");
  PROCESS_INFORMATION zelk = StartZelk(L" probe");
  const std::vector<DWORD> pids = WaitForPids(2);
  ASSERT_EQ(pids.size(), 2u);
  TerminateProcess(zelk.hProcess, 1);
  WaitForSingleObject(zelk.hProcess, INFINITE);
  CloseHandle(zelk.hProcess);
  EXPECT_TRUE(EndsWithin(pids[0], 10000)) << "the program";
  EXPECT_TRUE(EndsWithin(pids[1], 10000)) << "the program it started";
}

TEST_F(LauncherTest, WhatAConsoleProgramLeavesRunningOutlivesItsNormalEnd) {
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_PIDS", kPids);
  SetVariable("ZELK_PROBE_SPAWN", L"60");
  std::string output;
  EXPECT_EQ(RunZelk(L" probe", output), 0);
  const std::vector<DWORD> pids = WaitForPids(2);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_FALSE(EndsWithin(pids[1], 1000));
}

TEST_F(LauncherTest, StartsProgramsWhenZelkItselfRunsInAJob) {
  // Our own job holds the launcher; the program still starts and zelk
  // still returns its exit code, with a nested job or without one.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  ASSERT_TRUE(job);
  std::wstring commandLine = InBaseDir(L"zelk.exe") + L" probe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  SetVariable("ZELK_PROBE_OUT", kReport);
  SetVariable("ZELK_PROBE_EXIT", L"5");
  ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                             &process));
  EXPECT_TRUE(AssignProcessToJobObject(job, process.hProcess));
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(job);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(ReadFileBytes(kReport), ProbeReport(kWorkDir, kConsoleProbe, {}));
}

// The half that runs inside a console, with the launcher the suite built:
// zelk prints in UTF-8, the program it starts sees the user's code page, and
// the console keeps it after zelk has ended, also after an error.
TEST(LauncherConsoleChild, DISABLED_InAConsole) {
  ASSERT_TRUE(SetConsoleOutputCP(437));
  SetVariable("ZELK_PROBE_CODEPAGE", kCodePageFile);
  std::string output;
  EXPECT_EQ(RunZelk(L" 编辑", output), 0);
  EXPECT_EQ(output.substr(0, output.find("\r\n")), "匹配到: 编辑器-新版");
  EXPECT_EQ(ReadFileBytes(kCodePageFile), "437") << "the program's code page";
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "after a run";
  EXPECT_EQ(RunZelk(L" gone", output), 1);
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "after an error";
  EXPECT_EQ(RunZelk(L"", output), 0);
  EXPECT_EQ(GetConsoleOutputCP(), 437u) << "after the list";
}

// The test process has no console of its own; under `script` Wine has a
// terminal and so a console.
TEST_F(LauncherTest, ProgramsSeeTheUsersCodePageAndZelkLeavesItAsFound) {
  if (UnixPathOf(kTestDir).empty()) GTEST_SKIP() << "needs Wine";
  DeleteFileW(kCodePageFile);
  const std::wstring log = kTestDir + L"\\console.log";
  const int code =
      RunThisProgramInConsole("LauncherConsoleChild.DISABLED_InAConsole", log, kTestDir);
  EXPECT_EQ(code, 0) << "the run inside a console failed:\n" << ReadFileBytes(log);
}

// Each name and path as it is stored, however awkward, in a launcher that
// compiles under the fixed switches.
TEST(LauncherBuildTest, AwkwardNamesAndPathsAreListedAndFoundExactly) {
  ResetBaseDir();
  PrepareTestDir();
  const ProgramMap map = {
      {L"a\\", kConsoleProbe},
      {L"say \"hi\"", L"D:\\\"quoted\"\\x.exe"},
      {L"tab\there", L"D:\\tab\there.exe"},
      {L"line\nfeed", L"D:\\line\nfeed.exe"},
      {L"编辑器-新版", L"D:\\工具箱\\编辑器，新版.exe"},
      {L"", L"C:\\ends in\\"},
      {L"x", L""},
  };
  BuildLauncher(map);
  std::string output;
  EXPECT_EQ(RunZelk(L"", output), 0);
  EXPECT_EQ(output, Crlf("\n已注册 7 个程序:\n\n"
                         "  a\\           " +
                         ToUtf8(kConsoleProbe) +
                         "\n"
                         "  say \"hi\"     D:\\\"quoted\"\\x.exe\n"
                         "  tab\there     D:\\tab\there.exe\n"
                         "  line\nfeed    D:\\line\nfeed.exe\n"
                         "  编辑器-新版  D:\\工具箱\\编辑器，新版.exe\n"
                         "               C:\\ends in\\\n"
                         "  x            \n"));

  EXPECT_EQ(RunZelk(L" a\\ \"say \\\"hi\\\"\"", output), 0);
  EXPECT_EQ(output, Crlf(ProbeReport(CurrentFolder(), kConsoleProbe, {"say \"hi\""})));
}

// Text made of pieces the escaping must carry into a literal and back: each
// with the columns the listing gives it.
struct Piece {
  const wchar_t* text;
  int width;
};

const Piece kPieces[] = {
    {L"a", 1},    {L"Z", 1},     {L"7", 1},       {L"0", 1},      {L"\\", 1},
    {L"\\\\", 2}, {L"\"", 1},    {L" ", 1},       {L"\t", 1},     {L"\n", 1},
    {L"\r", 1},   {L"\x01", 1},  {L"\x1b", 1},    {L"\x1f", 1},   {L"\x7f", 1},
    {L"?\?=", 3}, {L"\\x41", 4}, {L"\\u0041", 6}, {L"%", 1},      {L"&", 1},
    {L"'", 1},    {L"\xE9", 1},  {L"工具", 4},    {L"\xFF0C", 2}, {L"\U0001F600", 2},
};

// Up to `most` pieces, none at all included.
std::wstring RandomText(std::mt19937& random, int most, int& width) {
  std::wstring text;
  width = 0;
  const int count = static_cast<int>(random() % (most + 1));
  for (int i = 0; i < count; ++i) {
    const Piece& piece = kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    text += piece.text;
    width += piece.width;
  }
  return text;
}

// Random tables from a fixed seed, compiled once: the launcher lists every
// name and path exactly as the map held it.
TEST(LauncherBuildTest, GeneratedTableListsExactlyItsStrings) {
  ResetBaseDir();
  std::mt19937 random(61);
  const int kEntries = 3000;
  ProgramMap map;
  std::vector<int> widths;
  for (int i = 0; i < kEntries; ++i) {
    int width = 0;
    int pathWidth = 0;
    const std::wstring name = RandomText(random, 8, width);
    map.push_back({name, RandomText(random, 12, pathWidth)});
    widths.push_back(width);
  }
  BuildLauncher(map);

  std::string output;
  EXPECT_EQ(RunZelk(L"", output), 0);
  const std::string want = LauncherList(map, widths);
  size_t differs = 0;
  while (differs < output.size() && differs < want.size() && output[differs] == want[differs]) {
    ++differs;
  }
  EXPECT_TRUE(output == want) << "the listing differs from byte " << differs << ": "
                              << want.substr(differs > 40 ? differs - 40 : 0, 80);
}

TEST(LauncherBuildTest, EmptyTable) {
  ResetBaseDir();
  BuildLauncher(ProgramMap());
  std::string output;
  EXPECT_EQ(RunZelk(L"", output), 0);
  EXPECT_EQ(output, LauncherList(ProgramMap()));
  EXPECT_EQ(RunZelk(L" x", output), 1);
  EXPECT_EQ(output, Crlf("未找到程序: x\n输入 zelk 查看所有程序。\n"));
}

}  // namespace
