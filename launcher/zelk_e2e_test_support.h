// Test support: zelk as a user gets it, for the launcher's end-to-end tests.
// LauncherTest builds zelk.exe once per run of its cases, from the installed
// sources and a generated data source by the same rebuild zelk-plus runs,
// for a table of the test probes (testing/probe.cpp), which report what they
// were given; each case runs in kWorkDir with none of the probes' variables.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_dir.h"
#include "program_map.h"

namespace zelk_e2e {

const std::wstring kZelk = std::wstring(kBaseDir) + L"\\zelk.exe";
const std::wstring kTestDir = L"D:\\zelk-launcher-test";
const std::wstring kConsoleProbe = kTestDir + L"\\命令 行\\probe_console.exe";
const std::wstring kGuiProbe = kTestDir + L"\\图形 界面\\probe_gui.exe";
const std::wstring kMissing = kTestDir + L"\\gone.exe";
const std::wstring kNotAProgram = kTestDir + L"\\not-a-program.exe";
const std::wstring kWorkDir = kTestDir + L"\\工作 目录";
const std::wstring kReport = kTestDir + L"\\report.txt";
const std::wstring kPids = kTestDir + L"\\pids.txt";

// The programs the tests start, where the maps say they are.
void PrepareTestDir();

// The map file and the data source for `map` in the base directory, and
// zelk.exe built from them.
void BuildLauncher(const ProgramMap& map);

// The line zelk adds to a list or a name not found when nothing says that
// it was built from the map file as it is, and when it was built from
// another.
inline const std::string kNotConfirmedHint =
    "无法确认 zelk.exe 与已注册的程序一致，运行 zelk-plus --rebuild 可重新编译。\n";
inline const std::string kOutOfStepHint =
    "zelk.exe 与已注册的程序不一致，运行 zelk-plus --rebuild 可重新编译。\n";

// zelk.exe with `arguments` after its name; its output and exit code.
int RunZelk(const std::wstring& arguments, std::string& output);

void SetVariable(const char* name, const std::wstring& value);

// The system's text for `error`, without its line end.
std::string SystemText(DWORD error);

// The process ids the probes wrote, once there are `count` of them.
std::vector<DWORD> WaitForPids(size_t count);

// The probes under five names: "probe", "probe-gui", "编辑器-新版" (the
// console probe again), "gone" (a missing file), "notexe" (not a program).
const ProgramMap& ProbeMap();

class LauncherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  std::wstring previousFolder_;
};

}  // namespace zelk_e2e
