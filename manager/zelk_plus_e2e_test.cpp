// zelk-plus as a user runs it: the installed program in the base directory.
#include <gtest/gtest.h>

#include <string>

#include "base_dir.h"
#include "e2e_support.h"
#include "utf8.h"

namespace {

const std::wstring kMapFile = std::wstring(kBaseDir) + L"\\exe-map.json";

const std::string kUsage =
    "\nZelk-Plus - zelk 启动器管理工具\n\n"
    "用法:\n"
    "  zelk-plus <exe路径>              添加 exe（自动命名）\n"
    "  zelk-plus <exe路径> --name <名>  添加 exe（自定义名称）\n"
    "  zelk-plus --list                 列出所有已注册程序\n"
    "  zelk-plus --remove <名称>        移除已注册程序\n"
    "  zelk-plus --rebuild              重新编译 zelk.exe\n"
    "  zelk-plus --help                 显示帮助\n\n"
    "示例:\n"
    "  zelk-plus D:\\tools\\myapp.exe\n"
    "  zelk-plus D:\\tools\\myapp.exe --name myapp\n";

class ZelkPlusTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetBaseDir(); }

  int Run(const std::wstring& arguments, std::string& output) {
    return RunProgram(InBaseDir(L"zelk-plus.exe") + arguments, "\n", output);
  }
};

TEST_F(ZelkPlusTest, UsageForNoArgumentAndHelp) {
  struct Case {
    const wchar_t* arguments;
    int exitCode;
  };
  for (const Case& c :
       {Case{L"", 1}, Case{L" -h", 0}, Case{L" --help", 0}, Case{L" -h --list", 0}}) {
    std::string output;
    EXPECT_EQ(Run(c.arguments, output), c.exitCode) << ToUtf8(c.arguments);
    EXPECT_EQ(output, Crlf(kUsage) + kClosingPrompt) << ToUtf8(c.arguments);
  }
}

TEST_F(ZelkPlusTest, ListsTheMapInOrder) {
  WriteFileBytes(kMapFile,
                 "{\n    \"myapp\": \"D:\\\\tools\\\\myapp.exe\",\n"
                 "    \"\xE5\xB7\xA5\xE5\x85\xB7\": \"C:\\\\tools\\\\a.exe\"\n}");
  for (const wchar_t* option : {L" --list", L" -l", L" -l extra words"}) {
    std::string output;
    EXPECT_EQ(Run(option, output), 0);
    EXPECT_EQ(output, Crlf("\n已注册 2 个程序:\n\n"
                           "  myapp\n    -> D:\\tools\\myapp.exe\n"
                           "  工具\n    -> C:\\tools\\a.exe\n") +
                          kClosingPrompt);
  }
}

TEST_F(ZelkPlusTest, ListsAnEmptyMap) {
  WriteFileBytes(kMapFile, "{\n}");
  std::string output;
  EXPECT_EQ(Run(L" --list", output), 0);
  EXPECT_EQ(output, Crlf("\n已注册 0 个程序:\n\n") + kClosingPrompt);
}

TEST_F(ZelkPlusTest, UnreadableMapIsAnError) {
  const std::string message = Crlf("无法读取 " + ToUtf8(kMapFile) + "\n") + kClosingPrompt;
  std::string output;
  EXPECT_EQ(Run(L" --list", output), 1) << "no map file yet";
  EXPECT_EQ(output, message);

  WriteFileBytes(kMapFile, "{\n    \"a\": \"b\"\n");
  EXPECT_EQ(Run(L" --list", output), 1) << "no closing brace";
  EXPECT_EQ(output, message);
}

TEST_F(ZelkPlusTest, OptionsAreCaseSensitiveAndOtherWordsArePaths) {
  struct Case {
    const wchar_t* arguments;
    const char* message;
  };
  const Case cases[] = {
      {L" --remove", "文件不存在: --remove\n"},
      {L" -r", "文件不存在: -r\n"},
      {L" --LIST", "文件不存在: --LIST\n"},
      {L" --name x", "文件不存在: --name\n"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(Run(c.arguments, output), 1) << c.message;
    EXPECT_EQ(output, Crlf(c.message) + kClosingPrompt);
  }
}

TEST_F(ZelkPlusTest, ClosingPauseReturnsAtEndOfInput) {
  // Without a line on standard input the run still ends: end of input returns at once.
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk-plus.exe") + L" -h", "", output), 0);
  EXPECT_EQ(output, Crlf(kUsage) + kClosingPrompt);
}

}  // namespace
