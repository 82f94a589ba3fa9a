// zelk's own options: the usage that -h and --help print, and the line for
// an option it does not know.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "utf8.h"
#include "zelk_e2e_test_support.h"

namespace zelk_e2e {
namespace {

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

}  // namespace
}  // namespace zelk_e2e
