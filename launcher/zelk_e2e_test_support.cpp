#include "zelk_e2e_test_support.h"

#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "rebuild.h"
#include "utf8.h"

namespace zelk_e2e {

const char* const kProbeVariables[] = {"ZELK_PROBE_OUT",      "ZELK_PROBE_PIDS",
                                       "ZELK_PROBE_CODEPAGE", "ZELK_PROBE_SPAWN",
                                       "ZELK_PROBE_SLEEP",    "ZELK_PROBE_EXIT"};

void PrepareTestDir() {
  CreateDirectoryW(kTestDir.c_str(), nullptr);
  CreateDirectoryW(kWorkDir.c_str(), nullptr);
  CopyFromBuildTree(ZELK_PROBE_CONSOLE, kConsoleProbe);
  CopyFromBuildTree(ZELK_PROBE_GUI, kGuiProbe);
  WriteFileBytes(kNotAProgram, "echo not a program\r\n");
}

void BuildLauncher(const ProgramMap& map) {
  // The map beside it, as zelk-plus leaves them: zelk knows it is in step.
  ASSERT_TRUE(SaveProgramMap(kMapFile, map));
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

void LauncherTest::SetUpTestSuite() {
  ResetBaseDir();
  PrepareTestDir();
  BuildLauncher(ProbeMap());
}

void LauncherTest::SetUp() {
  ASSERT_TRUE(FileExists(kZelk)) << "no launcher to test";
  DeleteFileW(kReport.c_str());
  DeleteFileW(kPids.c_str());
  previousFolder_ = CurrentFolder();
  SetCurrentDirectoryW(kWorkDir.c_str());
}

void LauncherTest::TearDown() {
  SetCurrentDirectoryW(previousFolder_.c_str());
  for (const char* name : kProbeVariables) SetEnvironmentVariableW(FromUtf8(name).c_str(), nullptr);
}

}  // namespace zelk_e2e
