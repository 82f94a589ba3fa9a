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
#include "data_source.h"
#include "e2e_support.h"
#include "launcher_image.h"
#include "launcher_list.h"
#include "launcher_record.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace {

const std::wstring kAlpha = std::wstring(kProgramDir) + L"\\alpha.exe";
const std::wstring kBeta = std::wstring(kProgramDir) + L"\\beta.exe";
const std::wstring kGamma = std::wstring(kProgramDir) + L"\\gamma.exe";

const std::string kRebuilt = Crlf("已修复: zelk.exe 与已注册的程序不一致，已重新编译。\n");
const std::string kUnconfirmedRebuilt =
    Crlf("无法确认 zelk.exe 与已注册的程序一致，已重新编译。\n");
const std::string kNotAFile = Crlf("警告: " + ToUtf8(kLauncherFile) +
                                   " 不是文件，无法在这里生成 zelk.exe；请把它移走或改名。\n");
const std::string kNotFound = Crlf("未找到: nosuch\n") + kClosingPrompt;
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

// What zelk adds to its list when the record does not say it was built from
// the map file as it is, and when it says it was built from another.
const std::string kNotConfirmedHint =
    Crlf("无法确认 zelk.exe 与已注册的程序一致，运行 zelk-plus --rebuild 可重新编译。\n");
const std::string kOutOfStepHint =
    Crlf("zelk.exe 与已注册的程序不一致，运行 zelk-plus --rebuild 可重新编译。\n");

// The invariant after a run: a whole launcher that lists exactly `map`, and
// no temporary left; `hint` is the line zelk adds to its list.
void ExpectLauncherInStep(const ProgramMap& map, const std::string& hint = "") {
  EXPECT_TRUE(IsWholeImage(ReadFileBytes(kLauncherFile)));
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_EQ(output, LauncherList(map) + hint);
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
  EXPECT_EQ(listed, LauncherList({{L"alpha", kAlpha}}) + kOutOfStepHint);

  // Then a good run: the map's three names, the fragment gone for good.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  EXPECT_EQ(RunZelkPlus(L"--remove gamma", output), 0);
  EXPECT_EQ(output, CompletedRemove("gamma"));
  ExpectLauncherInStep({{L"alpha", kAlpha}, {L"beta", kBeta}});
}

// Nothing says whether the launcher knows the map's names: no record, as a
// user who deleted it or a release before the record leaves it, or one of
// another image, as a run ended between the link and the record leaves it.
// The launcher is rebuilt, and the line says it could not be confirmed, not
// that it was out of step. A record as earlier releases wrote it, without
// the map's line, still vouches for the launcher it names.
TEST_F(LauncherRepairTest, ALauncherNothingVouchesForIsRebuiltAndSaidSo) {
  const ProgramMap map = {{L"alpha", kAlpha}};
  struct Case {
    const char* how;
    std::function<void()> make;
    std::string repair;
    std::string hint;  // zelk's, which reads only the record's newer form
  };
  const Case cases[] = {
      {"no record", [] { DeleteFileW(kLauncherRecordFile); }, kUnconfirmedRebuilt, ""},
      {"a record of another image",
       [&] {
         WriteFileBytes(kLauncherRecordFile,
                        LauncherRecordText(FileStamp(OldLauncherImage()),
                                           FileStamp(FormatDataSource(map)), ""));
       },
       kUnconfirmedRebuilt, ""},
      {"a record as earlier releases wrote it",
       [&] {
         WriteFileBytes(kLauncherRecordFile,
                        LauncherRecordText(FileStamp(ReadFileBytes(kLauncherFile)),
                                           FileStamp(FormatDataSource(map)), ""));
       },
       "", kNotConfirmedHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SetUp();
    Register({kAlpha});
    c.make();
    std::string output;
    EXPECT_EQ(RunZelkPlus(L"--remove nosuch", output), 1);
    EXPECT_EQ(output, c.repair + kNotFound);
    ExpectLauncherInStep(map, c.hint);
    EXPECT_EQ(RunZelkPlus(L"--remove nosuch", output), 1);
    EXPECT_EQ(output, kNotFound);
  }
}

// The line for a record that could not be written, with the system's error.
std::string RecordFailed(DWORD error) {
  return Crlf("警告: 无法写入 " + ToUtf8(kLauncherRecordFile) + " (错误: " + std::to_string(error) +
              ")，之后的运行无法确认 zelk.exe 与已注册的程序一致，会再次重新编译。\n");
}

// The error a replace of the record gives now.
DWORD RecordReplaceError() {
  const std::wstring temp = std::wstring(kBaseDir) + L"\\record-test.tmp";
  WriteFileBytes(temp, "x");
  const DWORD error = MoveFileExW(temp.c_str(), kLauncherRecordFile, MOVEFILE_REPLACE_EXISTING)
                          ? 0
                          : GetLastError();
  DeleteFileW(temp.c_str());
  return error;
}

// A record that cannot be written is told once, in the run where it fails,
// and a good rebuild stays one; the next run, with no record it can read,
// rebuilds without claiming the launcher was out of step, and says again
// that the record cannot be written; once it can, that ends.
TEST_F(LauncherRepairTest, ARecordThatCannotBeWrittenIsToldInTheRunWhereItFails) {
  struct Case {
    const char* how;
    std::function<void()> block;
    std::function<void()> unblock;
  };
  HANDLE held = INVALID_HANDLE_VALUE;
  const Case cases[] = {
      {"a folder of its name",
       [] {
         DeleteFileW(kLauncherRecordFile);
         CreateDirectoryW(kLauncherRecordFile, nullptr);
       },
       [] { RemoveDirectoryW(kLauncherRecordFile); }},
      {"held open by another program", [&] { held = HoldOpen(kLauncherRecordFile, 0); },
       [&] { CloseHandle(held); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SetUp();
    Register({kAlpha});
    c.block();
    const std::string failed = RecordFailed(RecordReplaceError());
    std::string output;
    EXPECT_EQ(RunZelkPlus(kBeta, output), 0);
    EXPECT_EQ(output, Added("beta", kBeta) + BarsUpToCompile() + Bar(3, "zelk.exe 已重编") +
                          Crlf("\n") + failed + Ready("beta"));
    EXPECT_EQ(RunZelkPlus(L"--remove nosuch", output), 1);
    EXPECT_EQ(output, kUnconfirmedRebuilt + failed + kNotFound);
    c.unblock();
    EXPECT_EQ(RunZelkPlus(L"--remove nosuch", output), 1);
    EXPECT_EQ(output, kUnconfirmedRebuilt + kNotFound);
    ExpectLauncherInStep({{L"alpha", kAlpha}, {L"beta", kBeta}});
    EXPECT_EQ(RunZelkPlus(L"--remove nosuch", output), 1);
    EXPECT_EQ(output, kNotFound);
  }
}

// A folder named zelk.exe is the user's: every run names it, and neither it
// nor the launcher set aside beside it is moved or deleted.
TEST_F(LauncherRepairTest, AFolderNamedLikeTheLauncherIsNamedAndLeftAlone) {
  Register({kAlpha});
  const std::string good = ReadFileBytes(kLauncherFile);
  const std::wstring aside = std::wstring(kBaseDir) + L"\\zelk.exe.1.old";
  ASSERT_TRUE(MoveFileW(kLauncherFile, aside.c_str()));
  ASSERT_TRUE(CreateDirectoryW(kLauncherFile, nullptr));
  const std::wstring inside = std::wstring(kLauncherFile) + L"\\notes.txt";
  WriteFileBytes(inside, "the user's");
  auto expectLeftAlone = [&] {
    const DWORD attributes = GetFileAttributesW(kLauncherFile);
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(ReadFileBytes(inside), "the user's");
    EXPECT_EQ(ReadFileBytes(aside), good);
    EXPECT_FALSE(FileExists(std::wstring(kBaseDir) + L"\\zelk.exe.2.old"));
  };
  std::string output;
  EXPECT_EQ(RunZelkPlus(L"--remove nosuch", output), 1);
  EXPECT_EQ(output, kNotAFile + kNotFound);
  expectLeftAlone();
  // The add goes on, and its rebuild cannot put a launcher there.
  RunZelkPlus(kBeta, output);
  EXPECT_EQ(output.substr(0, kNotAFile.size()), kNotAFile);
  EXPECT_NE(output.find(Added("beta", kBeta)), std::string::npos) << output;
  EXPECT_EQ(output.find("zelk.exe 已重编"), std::string::npos) << output;
  expectLeftAlone();
}

}  // namespace
