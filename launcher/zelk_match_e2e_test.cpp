// Which program a typed name starts: an exact name before the ones that
// contain it, else the one name that contains it; and what zelk says when
// none or several do.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "utf8.h"
#include "zelk_e2e_test_support.h"

namespace zelk_e2e {
namespace {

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

}  // namespace
}  // namespace zelk_e2e
