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

}  // namespace
