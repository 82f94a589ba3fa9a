// What zelk offers around the names of its table: the closest names when
// nothing matches, the path alone with --path, and the names for PowerShell's
// completion with --complete and --completion.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_dir.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "program_map.h"
#include "rebuild.h"
#include "utf8.h"

namespace {

const std::wstring kZelk = std::wstring(kBaseDir) + L"\\zelk.exe";

const ProgramMap& NamesMap() {
  static const ProgramMap map = {
      {L"food", L"D:\\p\\food.exe"},
      {L"foobar", L"D:\\p\\foobar.exe"},
      {L"FOOBAT", L"D:\\p\\FOOBAT.exe"},
      {L"foobaz", L"D:\\p\\foobaz.exe"},
      {L"编辑器-新版", L"D:\\工具\\编辑器.exe"},
      {L"seafood", L"D:\\p\\seafood.exe"},
      {L"x-foo", L"D:\\p\\x-foo.exe"},
  };
  return map;
}

int RunZelk(const std::wstring& arguments, std::string& output) {
  return RunProgram(InBaseDir(L"zelk.exe") + arguments, "", output);
}

struct Case {
  const wchar_t* arguments;
  int exitCode;
  std::string output;
};

void ExpectRuns(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunZelk(c.arguments, output), c.exitCode) << ToUtf8(c.arguments);
    EXPECT_EQ(output, Crlf(c.output)) << ToUtf8(c.arguments);
  }
}

class LauncherNamesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetBaseDir();
    ASSERT_TRUE(SaveProgramMap(kMapFile, NamesMap()));
    ASSERT_TRUE(WriteDataSource(kDataSourceFile, NamesMap()));
    DeleteFileW(kZelk.c_str());
    ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
  }

  void SetUp() override { ASSERT_TRUE(FileExists(kZelk)) << "no launcher to test"; }
};

const char kHint[] = "输入 zelk 查看所有程序。\n";

// Up to three names within a third of the text's length in edits (at least
// one), closest first and then in table order; an adjacent transposition is
// one edit, and ASCII letters match either case.
TEST_F(LauncherNamesTest, NoMatchSuggestsTheClosestNames) {
  ExpectRuns({
      {L" foobdr", 1,
       std::string("未找到程序: foobdr\n你是不是要找: foobar, food, FOOBAT\n") + kHint},
      {L" fodo", 1, std::string("未找到程序: fodo\n你是不是要找: food\n") + kHint},
      {L" FOOBAY", 1,
       std::string("未找到程序: FOOBAY\n你是不是要找: foobar, FOOBAT, foobaz\n") + kHint},
      {L" 编辑七-新版", 1,
       std::string("未找到程序: 编辑七-新版\n你是不是要找: 编辑器-新版\n") + kHint},
      {L" fooxxx", 1, std::string("未找到程序: fooxxx\n") + kHint},
      {L" xyz", 1, std::string("未找到程序: xyz\n") + kHint},
  });
}

TEST_F(LauncherNamesTest, PathPrintsTheRegisteredPathAndStartsNothing) {
  ExpectRuns({
      {L" --path foobar", 0, "D:\\p\\foobar.exe\n"},
      {L" --path FOOD", 0, "D:\\p\\food.exe\n"},
      {L" --path 编辑", 0, "D:\\工具\\编辑器.exe\n"},
      {L" --path sea", 0, "D:\\p\\seafood.exe\n"},
      {L" --path fodo", 1, std::string("未找到程序: fodo\n你是不是要找: food\n") + kHint},
      {L" --path x-fo", 0, "D:\\p\\x-foo.exe\n"},
      {L" --path fooba", 1,
       "\"fooba\" 匹配到 3 个程序:\n\n"
       "  foobar  D:\\p\\foobar.exe\n"
       "  FOOBAT  D:\\p\\FOOBAT.exe\n"
       "  foobaz  D:\\p\\foobaz.exe\n"
       "\n请输入更完整的名称。\n"},
      {L" --path -x", 1, "未知选项: -x\n输入 zelk --help 查看用法。\n"},
  });
}

// Names that begin with the text, then those that only hold it, each in
// table order; ASCII letters match either case.
TEST_F(LauncherNamesTest, CompleteListsPrefixesThenContainingNames) {
  ExpectRuns({
      {L" --complete foo", 0, "food\nfoobar\nFOOBAT\nfoobaz\nseafood\nx-foo\n"},
      {L" --complete FOOB", 0, "foobar\nFOOBAT\nfoobaz\n"},
      {L" --complete od", 0, "food\nseafood\n"},
      {L" --complete 新", 0, "编辑器-新版\n"},
      {L" --complete 编辑器-新版", 0, "编辑器-新版\n"},
      {L" --complete zz", 0, ""},
      {L" --complete \"\"", 0, "food\nfoobar\nFOOBAT\nfoobaz\n编辑器-新版\nseafood\nx-foo\n"},
      {L" --complete", 0, "food\nfoobar\nFOOBAT\nfoobaz\n编辑器-新版\nseafood\nx-foo\n"},
  });
}

// The same with the text as decimal UTF-16 units and the names in ASCII,
// which no shell or console encoding changes: 102 111 111 is "foo", 26032
// "新"; printable ASCII stays, a backslash and any other unit is \uXXXX, and
// the names share one line, apart by \u0000.
TEST_F(LauncherNamesTest, CompleteCodesTakesUnitsAndGivesAscii) {
  const std::string chinese = "\\u7F16\\u8F91\\u5668-\\u65B0\\u7248";
  const std::string nul = "\\u0000";
  ExpectRuns({
      {L" --complete-codes 102 111 111", 0,
       "food" + nul + "foobar" + nul + "FOOBAT" + nul + "foobaz" + nul + "seafood" + nul +
           "x-foo\n"},
      {L" --complete-codes 70 79 79 66", 0, "foobar" + nul + "FOOBAT" + nul + "foobaz\n"},
      {L" --complete-codes 26032", 0, chinese + "\n"},
      {L" --complete-codes 45 26032", 0, chinese + "\n"},
      {L" --complete-codes 45 45 37", 0, ""},
      {L" --complete-codes 126", 0, ""},
      {L" --complete-codes", 0,
       "food" + nul + "foobar" + nul + "FOOBAT" + nul + "foobaz" + nul + chinese + nul + "seafood" +
           nul + "x-foo\n"},
      {L" --complete-codes 102 x", 1, "不是字符代码: x\n"},
      {L" --complete-codes 65536", 1, "不是字符代码: 65536\n"},
      {L" --complete-codes 0", 1, "不是字符代码: 0\n"},
      {L" --complete-codes \"\"", 1, "不是字符代码: \n"},
      {L" --complete-codes -1", 1, "不是字符代码: -1\n"},
  });
}

// The script is ASCII, so that any code page reads it. What PowerShell makes
// of it: zelk_completion_powershell_e2e_test.
TEST_F(LauncherNamesTest, CompletionPrintsAnAsciiPowerShellScript) {
  std::string script;
  EXPECT_EQ(RunZelk(L" --completion powershell", script), 0);
  ASSERT_GT(script.size(), 2u);
  for (char c : script) {
    ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  }
  for (size_t at = script.find('\n'); at != std::string::npos; at = script.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && script[at - 1] == '\r') << "a line ends in a bare LF at " << at;
  }
  EXPECT_EQ(script.substr(script.size() - 2), "\r\n");
  for (const char* part :
       {"Register-ArgumentCompleter -Native -CommandName 'zelk', 'zelk.exe', 'zelk-plus', "
        "'zelk-plus.exe'",
        "'--remove'", "zelk --complete-codes @codes 2>$null"}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
  }
  ExpectRuns({
      {L" --completion", 1, "未知选项: --completion\n输入 zelk --help 查看用法。\n"},
      {L" --completion bash", 1, "未知选项: --completion bash\n输入 zelk --help 查看用法。\n"},
  });
}

}  // namespace
