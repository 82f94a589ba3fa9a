#include <gtest/gtest.h>

#include <string>

#include "fixed_values.h"
#include "rebuild.h"

namespace {

// Wine's cmd.exe reads neither AutoRun nor the registry's EnableExtensions
// and DelayedExpansion, so the switches that keep them out are checked on
// the command line itself; the chain after /c is as it always was.
TEST(RebuildTest, InterpreterIgnoresAutoRunAndTheRegistrysParsingSettings) {
  EXPECT_EQ(CompileCommandLine(L"C:\\windows\\system32\\cmd.exe"),
            L"\"C:\\windows\\system32\\cmd.exe\" /d /e:on /v:off /c \"set TMP=" ZELK_COMPILER_TMP_W
            L"&& set TEMP=" ZELK_COMPILER_TMP_W L"&& cd /d " ZELK_BASE_DIR_W L"&& \"" ZELK_GXX_W
            L"\" -o zelk.exe zelk_main.cpp zelk_data.cpp -static -municode -mconsole -O2 -s\"");
}

// Wine's files never answer with an antivirus's errors, and its cmd.exe
// never starts a program that security software refused, so which codes the
// warning names, and how, is checked on the decision itself.
TEST(RebuildTest, FailureLineSaysWhyWhenThereIsMoreToSay) {
  struct Case {
    bool timedOut;
    unsigned long exitCode;  // the chain's
    unsigned long launcherError;
    std::string line;
  };
  const Case cases[] = {
      {true, 0xC000013A, 0, "编译超过 60 秒，已停止。\n"},
      {false, 0xC0000135, 0, "g++ 缺少它需要的 DLL，无法运行 (0xC0000135)。\n"},
      {false, 225, 0, "安全软件阻止了编译器 (错误: 225)。\n"},
      {false, 226, 0, "安全软件阻止了编译器 (错误: 226)。\n"},
      {false, 0, 225, "安全软件阻止了 zelk.exe (错误: 225)。\n"},
      {false, 0, 226, "安全软件阻止了 zelk.exe (错误: 226)。\n"},
      {false, 1, 0, ""},     // the compile itself failed
      {false, 9009, 0, ""},  // cmd.exe found no such program
      {false, 0, 2, ""},     // gone, but not by a refusal that names itself
      {false, 0, 32, ""},    // held by another program
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RebuildFailureLine(c.timedOut, c.exitCode, c.launcherError), c.line)
        << c.timedOut << " " << c.exitCode << " " << c.launcherError;
  }
}

}  // namespace
