// Runs that ended before their rebuild did, and the run after them: the
// same command again brings zelk.exe back whole and knowing exactly the
// map's names, says so on one line first, and then answers as it always
// did.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base_dir.h"
#include "command_test_support.h"
#include "e2e_support.h"
#include "launcher_image.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace {

const std::wstring kAlpha = std::wstring(kProgramDir) + L"\\alpha.exe";
const std::wstring kBeta = std::wstring(kProgramDir) + L"\\beta.exe";
const std::wstring kGamma = std::wstring(kProgramDir) + L"\\gamma.exe";

const std::string kRebuilt = Crlf("已修复: zelk.exe 与已注册的程序不一致，已重新编译。\n");
const std::string kFragmentReplaced = Crlf("已修复: 已删除不完整的 zelk.exe，放回了上一版。\n");
const std::string kRebuildWarning = CompileWarning("");

// Waits, a minute at most, for what a run is doing to show.
bool Eventually(const std::function<bool()>& shown) {
  for (int i = 0; i < 6000; ++i) {
    if (shown()) return true;
    Sleep(10);
  }
  return shown();
}

bool CompileHasStarted() { return !CompilerLog().empty(); }

bool FragmentIsWritten() { return ReadFileBytes(kLauncherFile).size() == 4096; }

// zelk-plus with `arguments`, ended outright once `moment` shows.
void KillRunAt(const std::wstring& arguments, const std::function<bool()>& moment) {
  ClearCompilerLog();
  RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + arguments, "\n");
  const bool reached = Eventually(moment);
  KillProgram(run);
  std::string output;
  FinishProgram(run, output);
  ASSERT_TRUE(reached) << "the run never reached the moment: " << output;
}

// A file of the base directory that names a run's temporary.
bool TemporaryFileLeft() {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((std::wstring(kBaseDir) + L"\\*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// The invariant after a run: a whole launcher that lists exactly `map`, and
// no temporary left.
void ExpectLauncherInStep(const ProgramMap& map) {
  EXPECT_TRUE(IsWholeImage(ReadFileBytes(kLauncherFile)));
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList(map));
  EXPECT_FALSE(TemporaryFileLeft());
}

class LauncherRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTest();
    for (const std::wstring& path : {kAlpha, kBeta, kGamma}) MakeProgram(path);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  }

  void TearDown() override { SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr); }

  // Real adds of each path, each rebuilding the launcher.
  static void Register(const std::vector<std::wstring>& paths) {
    for (const std::wstring& path : paths) {
      std::string output;
      ASSERT_EQ(RunZelkPlus(path, output), 0);
      ASSERT_NE(output.find("zelk.exe 已重编"), std::string::npos) << output;
    }
  }
};

// Killed anywhere from the move aside through the compile, the run leaves
// the launcher only aside; the same command again puts it back and rebuilds
// it for the map the killed run saved.
TEST_F(LauncherRepairTest, KilledDuringTheCompileTheSameCommandAgainBringsTheLauncherBack) {
  struct Case {
    std::vector<std::wstring> registered;
    std::wstring command;
    int code;
    std::string answer;
    ProgramMap map;
  };
  const Case cases[] = {
      {{kAlpha}, kBeta, 0, "该程序已注册为: beta\n", {{L"alpha", kAlpha}, {L"beta", kBeta}}},
      {{kAlpha, kBeta}, L"--remove alpha", 1, "未找到: alpha\n", {{L"beta", kBeta}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command));
    SetUp();
    Register(c.registered);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"sleep:600");
    KillRunAt(c.command, CompileHasStarted);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    std::string output;
    EXPECT_EQ(RunZelkPlus(c.command, output), c.code);
    EXPECT_EQ(output, kRebuilt + Crlf(c.answer) + kClosingPrompt);
    ExpectLauncherInStep(c.map);
  }
}

// The map a run saved, with the launcher of the map before it: left by a
// kill between the save and the rebuild, or by a compile that failed.
TEST_F(LauncherRepairTest, ALauncherOutOfStepWithTheMapIsRebuiltByTheNextRun) {
  struct Case {
    const char* how;
    std::vector<std::wstring> registered;
    ProgramMap savedMap;  // as the ended run saved it; empty: a failing compile's run
    std::wstring failedCommand;
    std::wstring command;
    int code;
    std::string answer;
    ProgramMap map;
  };
  const ProgramMap both = {{L"alpha", kAlpha}, {L"beta", kBeta}};
  const Case cases[] = {
      {"an add killed after its save",
       {kAlpha},
       both,
       L"",
       kBeta,
       0,
       "该程序已注册为: beta\n",
       both},
      {"a remove killed after its save",
       {kAlpha, kBeta},
       {{L"beta", kBeta}},
       L"",
       L"--remove alpha",
       1,
       "未找到: alpha\n",
       {{L"beta", kBeta}}},
      {"an add whose compile failed",
       {kAlpha},
       {},
       kBeta,
       kBeta,
       0,
       "该程序已注册为: beta\n",
       both},
      {"a remove whose compile failed",
       {kAlpha, kBeta},
       {},
       L"--remove beta",
       L"--remove beta",
       1,
       "未找到: beta\n",
       {{L"alpha", kAlpha}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SetUp();
    Register(c.registered);
    std::string output;
    if (c.failedCommand.empty()) {
      WriteFileBytes(kMapFile, FormatProgramMap(c.savedMap));
      // What a run killed in its next save leaves, by a process long gone.
      WriteFileBytes(std::wstring(kMapFile) + L".4294967290-0.tmp", "{");
    } else {
      SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
      ASSERT_EQ(RunZelkPlus(c.failedCommand, output), 2);
      SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
    }
    EXPECT_EQ(RunZelkPlus(c.command, output), c.code);
    EXPECT_EQ(output, kRebuilt + Crlf(c.answer) + kClosingPrompt);
    ExpectLauncherInStep(c.map);
    // In step now: the same command again has nothing to repair.
    EXPECT_EQ(RunZelkPlus(c.command, output), c.code);
    EXPECT_EQ(output, Crlf(c.answer) + kClosingPrompt);
  }
}

// A compile ended halfway with no launcher to put back leaves nothing under
// the launcher's name, neither when it fails nor when the run is killed.
TEST_F(LauncherRepairTest, ALinkEndedHalfwayLeavesNoFragmentWhereNoLauncherWas) {
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fragment,fail");
  std::string output;
  EXPECT_EQ(RunZelkPlus(kAlpha, output), 2);
  EXPECT_EQ(output, Added("alpha", kAlpha) + BarsUpToCompile() + kRebuildWarning +
                        AddedNotRebuilt("alpha"));
  EXPECT_FALSE(FileExists(kLauncherFile));

  SetUp();
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fragment");
  KillRunAt(kAlpha, FragmentIsWritten);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  EXPECT_EQ(RunZelkPlus(kAlpha, output), 0);
  EXPECT_EQ(output, kRebuilt + Crlf("该程序已注册为: alpha\n") + kClosingPrompt);
  ExpectLauncherInStep({{L"alpha", kAlpha}});
}

// Killed mid-link, a run leaves the fragment beside the good launcher aside:
// the next run puts the good one back, and its own failed rebuild keeps it.
TEST_F(LauncherRepairTest, AFragmentBesideTheLauncherAsideIsNeverKept) {
  Register({kAlpha});
  const std::string good = ReadFileBytes(kLauncherFile);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fragment");
  KillRunAt(kBeta, FragmentIsWritten);
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  std::string output;
  EXPECT_EQ(RunZelkPlus(kGamma, output), 2);
  EXPECT_EQ(output, kFragmentReplaced + Added("gamma", kGamma) + BarsUpToCompile() +
                        kRebuildWarning + AddedNotRebuilt("gamma"));
  EXPECT_EQ(ReadFileBytes(kLauncherFile), good);
  std::string listed;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", listed), 0);
  EXPECT_EQ(listed, LauncherList({{L"alpha", kAlpha}}));

  // Then a good run: the map's three names, the fragment gone for good.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  EXPECT_EQ(RunZelkPlus(L"--remove gamma", output), 0);
  EXPECT_EQ(output, CompletedRemove("gamma"));
  ExpectLauncherInStep({{L"alpha", kAlpha}, {L"beta", kBeta}});
}

}  // namespace
