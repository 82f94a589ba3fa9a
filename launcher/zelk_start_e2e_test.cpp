// What a start gives back: the program's exit code, the system's reason
// when it cannot start, and a GUI program left running in its own folder
// or, with --wait, waited for.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "utf8.h"
#include "zelk_e2e_test_support.h"

namespace zelk_e2e {
namespace {

TEST_F(LauncherTest, ReturnsTheProgramsExitCode) {
  for (const wchar_t* code : {L"0", L"3", L"255", L"1000"}) {
    SetVariable("ZELK_PROBE_EXIT", code);
    std::string output;
    EXPECT_EQ(RunZelk(L" probe", output), _wtoi(code));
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

}  // namespace
}  // namespace zelk_e2e
