// zelk-path as a user runs it: the installed program, the sandbox's own
// HKCU\Environment and the real Documents folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base_dir.h"
#include "close_later.h"
#include "e2e_support.h"
#include "expected_install_lines.h"
#include "profile_starting_states.h"
#include "unix_command.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kBase = ToUtf8(kBaseDir);
// Also expected when the stored value already names the directory: only the inherited Path decides
// between this line and kBaseOnPath.
const std::string kAddedBase = "已将 zelk 添加到用户 PATH: " + kBase + "\n";
const std::string kBaseOnPath = "zelk 已在 PATH 中: " + kBase + "\n";
const std::string kHasFunctions = "PowerShell profile 已包含 zelk 函数。\n";

const std::string kUsage =
    "\nZelk-Path - 一键将 zelk 加入系统 PATH\n\n"
    "用法:\n"
    "  zelk-path              添加默认目录到 PATH\n"
    "  zelk-path <目录>       添加指定目录到 PATH\n"
    "  zelk-path --check      检查当前 PATH 状态\n"
    "  zelk-path --uninstall  从 PATH 和 profile 中移除 zelk\n\n"
    "默认目录: D:\\desktop\\系统工具\\tovrik\n";

// The whole output of a run that stops at the directory check, before either installation step.
// The closing prompt still ends it, because wmain pauses after every outcome.
std::string NotADirectory(const std::string& shown) {
  return Crlf("\n=== Zelk-Path 安装 ===\n\n错误: 目录不存在: " + shown + "\n") + kClosingPrompt;
}

using ZelkPathTest = InstallerTest;

TEST_F(ZelkPathTest, UsageForTheHelpOptions) {
  // Only the first argument is looked at, so "-h --check more words" prints the usage and ignores
  // the rest.
  for (const wchar_t* arguments : {L" --help", L" -h", L" -h --check more words"}) {
    std::string output;
    EXPECT_EQ(Run(arguments, output), 0) << ToUtf8(arguments);
    EXPECT_EQ(output, Crlf(kUsage) + kClosingPrompt) << ToUtf8(arguments);
  }
  EXPECT_FALSE(FileExists(ProfileFolder()));
  EXPECT_FALSE(ReadUserPathValue().exists);
}

TEST_F(ZelkPathTest, OtherSpellingsAndEmptyArgumentAreDirectories) {
  struct Case {
    const wchar_t* arguments;
    std::string shown;
  };
  const std::string work = ToUtf8(kWorkDir);
  for (const Case& c : {Case{L" --HELP", work + "\\--HELP"}, Case{L" -H", work + "\\-H"},
                        Case{L" -help", work + "\\-help"}, Case{L" --CHECK", work + "\\--CHECK"},
                        Case{L" --UNINSTALL", work + "\\--UNINSTALL"}, Case{L" \"\"", ""}}) {
    std::string output;
    EXPECT_EQ(Run(c.arguments, output), 1) << ToUtf8(c.arguments);
    EXPECT_EQ(output, NotADirectory(c.shown)) << ToUtf8(c.arguments);
  }
  EXPECT_FALSE(FileExists(ProfileFolder())) << "neither step may run";
  EXPECT_FALSE(ReadUserPathValue().exists) << "neither step may run";

  // Such a folder existing, it is what gets installed.
  fs::create_directories(fs::path(kWorkDir) / L"--HELP");
  std::string output;
  EXPECT_EQ(Run(L" --HELP", output), 0);
  EXPECT_EQ(output, InstallOutput("已将 zelk 添加到用户 PATH: " + work + "\\--HELP\n",
                                  CreatedLine(), true));
}

TEST_F(ZelkPathTest, MissingBaseDirectoryStopsTheInstallation) {
  RemoveBaseDir();
  std::string output;
  // Started from the stage folder, because the base directory, where zelk-path.exe otherwise runs
  // from, has just been removed.
  const std::wstring program = L"\"" + std::wstring(kStageDir) + L"\\zelk-path.exe\"";
  EXPECT_EQ(RunProgram(program, "\n", output), 1);
  EXPECT_EQ(output, NotADirectory(kBase));
  EXPECT_FALSE(FileExists(ProfileFolder()));
  EXPECT_FALSE(ReadUserPathValue().exists);
}

TEST_F(ZelkPathTest, TargetMustBeADirectoryAndIsMadeAbsolute) {
  // The path exists but names a file, so a check for mere existence would let it through. The
  // second run gives the bare name and must report the same absolute path.
  const std::wstring file = std::wstring(kWorkDir) + L"\\plain.txt";
  WriteFileBytes(file, "x");
  std::string output;
  EXPECT_EQ(Run(L" \"" + file + L"\"", output), 1);
  EXPECT_EQ(output, NotADirectory(ToUtf8(file)));
  EXPECT_EQ(Run(L" plain.txt", output), 1);
  EXPECT_EQ(output, NotADirectory(ToUtf8(file)));
  EXPECT_FALSE(ReadUserPathValue().exists);

  // "." is the folder the user stands in; the profile still points at the base directory.
  EXPECT_EQ(Run(L" .", output), 0);
  EXPECT_EQ(output, InstallOutput("已将 zelk 添加到用户 PATH: " + ToUtf8(kWorkDir) + "\n",
                                  CreatedLine(), true));
  const StoredValue stored = ReadUserPathValue();
  // There was no Path value before, and in that case AddToUserPath creates it as REG_EXPAND_SZ.
  EXPECT_EQ(stored.type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(stored.data, StringValue(REG_EXPAND_SZ, kWorkDir).data);
  EXPECT_EQ(ReadFileBytes(ProfileFile()), kUtf8Bom + kZelkUtf8 + kPlusUtf8);
}

TEST_F(ZelkPathTest, CheckReportsPathByEntriesAndProfileByItsCommands) {
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", kBaseDir);
  const std::wstring base = kBaseDir;
  const StoredValue machine = ReadMachinePathValue();
  // What a terminal opened now gets: the machine's value and the user's. The
  // inherited Path is this console's, from before any change.
  struct Case {
    const wchar_t* why;
    StoredValue user;
    StoredValue machine;
    const char* answer;
  };
  const Case cases[] = {
      {L"exact", StringValue(REG_EXPAND_SZ, L"C:\\a;" + base), machine, "是"},
      {L"trailing backslash", StringValue(REG_EXPAND_SZ, base + L"\\;C:\\a"), machine, "是"},
      {L"other case", StringValue(REG_SZ, L"d:\\DESKTOP\\系统工具\\TOVRIK"), machine, "是"},
      {L"quoted", StringValue(REG_EXPAND_SZ, L"C:\\a;\"" + base + L"\""), machine, "是"},
      {L"reference", StringValue(REG_EXPAND_SZ, L"%ZELK_TEST_DIR%"), machine, "是"},
      {L"reference in REG_SZ", StringValue(REG_SZ, L"%ZELK_TEST_DIR%"), machine, "否"},
      {L"machine's value", StoredValue(),
       StringValue(REG_EXPAND_SZ, L"%SystemRoot%\\system32;" + base), "是"},
      {L"longer name", StringValue(REG_EXPAND_SZ, base + L"-old"), machine, "否"},
      {L"subfolder", StringValue(REG_EXPAND_SZ, base + L"\\bin"), machine, "否"},
      {L"no user value", StoredValue(), machine, "否"},
      {L"empty", StringValue(REG_EXPAND_SZ, L""), machine, "否"},
  };
  const std::wstring inherited = std::wstring(kMachinePath) + L";" + base;
  for (const Case& c : cases) {
    WriteUserPathValue(c.user);
    WriteMachinePathValue(c.machine);
    std::string output;
    EXPECT_EQ(Run(L" --check", output), 0) << ToUtf8(c.why);
    EXPECT_EQ(FirstLine(output), std::string("zelk 目录在 PATH 中: ") + c.answer + "\r\n")
        << ToUtf8(c.why);
    // The console's own Path changes nothing.
    SetInheritedPath(inherited.c_str());
    EXPECT_EQ(Run(L" --check", output), 0) << ToUtf8(c.why);
    EXPECT_EQ(FirstLine(output), std::string("zelk 目录在 PATH 中: ") + c.answer + "\r\n")
        << ToUtf8(c.why) << ", on the inherited Path";
    SetInheritedPath(kMachinePath);
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
  WriteMachinePathValue(machine);
  ResetUserState();

  // Configured only where the profile gives PowerShell both commands.
  struct ProfileCase {
    const char* why;
    std::string profile;  // "-" for none
    std::string hostProfile;
    const char* answer;
  };
  const ProfileCase profiles[] = {
      {"folder without profile", "-", "-", "未配置"},
      {"profile without zelk", "Set-Alias ll ls\r\n", "-", "未配置"},
      {"zelk's lines", kUtf8Bom + kZelkUtf8 + kPlusUtf8, "-", "已配置"},
      {"the functions of earlier installs", kOldZelkAscii + kOldPlusAscii, "-", "已配置"},
      {"only zelk", kZelkAscii, "-", "未配置"},
      {"the user's own", "sal zelk a\r\nfunction global:zelk-plus { }\r\n", "-", "已配置"},
      {"only in comments", "# " + kZelkAscii + "<# " + kPlusAscii + " #>", "-", "未配置"},
      {"in the current host's profile", "-", "Set-Alias zelk a; Set-Alias zelk-plus b", "已配置"},
      {"zelk here, zelk-plus in the host's", kZelkAscii, "filter zelk-plus { }", "已配置"},
  };
  const std::wstring hostFile = ProfileFolder() + L"\\Microsoft.PowerShell_profile.ps1";
  for (const ProfileCase& c : profiles) {
    ResetUserState();
    fs::create_directories(fs::path(ProfileFolder()));
    if (c.profile != "-") WriteFileBytes(ProfileFile(), c.profile);
    if (c.hostProfile != "-") WriteFileBytes(hostFile, c.hostProfile);
    std::string output;
    EXPECT_EQ(Run(L" --check", output), 0) << c.why;
    EXPECT_EQ(output,
              Crlf(std::string("zelk 目录在 PATH 中: 否\nPowerShell profile: ") + c.answer + "\n") +
                  kClosingPrompt)
        << c.why;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), c.profile == "-" ? "" : c.profile) << c.why;
    EXPECT_EQ(FileExists(ProfileFile()), c.profile != "-") << c.why;
  }
  EXPECT_FALSE(ReadUserPathValue().exists);
}

TEST_F(ZelkPathTest, StoredPathIsExtendedOrLeftAsItIs) {
  const std::wstring base = kBaseDir;
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", kBaseDir);
  const std::wstring longValue = L"C:\\" + std::wstring(32000, L'a');
  const StoredValue dword = {true, REG_DWORD, std::string("\x01\x00\x00\x00", 4)};
  const std::wstring multi = std::wstring(L"C:\\a\0", 5) + base + std::wstring(1, L'\0');
  const StoredValue multiString = {
      true, REG_MULTI_SZ,
      std::string(reinterpret_cast<const char*>(multi.data()), multi.size() * 2) + '\0' + '\0'};
  struct Case {
    const char* why;
    StoredValue before;
    StoredValue after;
    std::string pathLine;
  };
  const Case cases[] = {
      {"no value", StoredValue(), StringValue(REG_EXPAND_SZ, base), kAddedBase},
      {"empty REG_SZ", StringValue(REG_SZ, L""), StringValue(REG_SZ, base), kAddedBase},
      {"no separator", StringValue(REG_EXPAND_SZ, L"C:\\a"),
       StringValue(REG_EXPAND_SZ, L"C:\\a;" + base), kAddedBase},
      {"separator", StringValue(REG_EXPAND_SZ, L"C:\\a;"),
       StringValue(REG_EXPAND_SZ, L"C:\\a;" + base), kAddedBase},
      {"REG_SZ", StringValue(REG_SZ, L"C:\\a"), StringValue(REG_SZ, L"C:\\a;" + base), kAddedBase},
      {"reference kept", StringValue(REG_EXPAND_SZ, L"%USERPROFILE%\\bin"),
       StringValue(REG_EXPAND_SZ, L"%USERPROFILE%\\bin;" + base), kAddedBase},
      {"longer than a command line", StringValue(REG_EXPAND_SZ, longValue),
       StringValue(REG_EXPAND_SZ, longValue + L";" + base), kAddedBase},
      {"longer name", StringValue(REG_EXPAND_SZ, base + L"-old"),
       StringValue(REG_EXPAND_SZ, base + L"-old;" + base), kAddedBase},
      {"present in other case", StringValue(REG_SZ, L"C:\\a;d:\\DESKTOP\\系统工具\\TOVRIK"),
       StringValue(REG_SZ, L"C:\\a;d:\\DESKTOP\\系统工具\\TOVRIK"), kBaseOnPath},
      {"present with backslash", StringValue(REG_EXPAND_SZ, base + L"\\;C:\\a"),
       StringValue(REG_EXPAND_SZ, base + L"\\;C:\\a"), kBaseOnPath},
      {"present by reference", StringValue(REG_EXPAND_SZ, L"%ZELK_TEST_DIR%"),
       StringValue(REG_EXPAND_SZ, L"%ZELK_TEST_DIR%"), kBaseOnPath},
      {"REG_DWORD", dword, dword, "无法读取用户 PATH。\n"},
      {"REG_MULTI_SZ", multiString, multiString, "无法读取用户 PATH。\n"},
  };
  for (const Case& c : cases) {
    ResetUserState();
    WriteUserPathValue(c.before);
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << c.why;
    EXPECT_EQ(output, InstallOutput(c.pathLine, CreatedLine(), true)) << c.why;
    const StoredValue after = ReadUserPathValue();
    EXPECT_TRUE(after.exists) << c.why;
    EXPECT_EQ(after.type, c.after.type) << c.why;
    EXPECT_EQ(after.data, c.after.data) << c.why;
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

TEST_F(ZelkPathTest, InheritedPathDecidesNothing) {
  const std::wstring base = kBaseDir;
  // This console's own Path: new terminals get the stored values instead.
  const std::wstring inherited[] = {
      std::wstring(kMachinePath) + L";" + base,
      L"d:\\desktop\\系统工具\\TOVRIK\\;" + std::wstring(kMachinePath),
  };
  for (const std::wstring& value : inherited) {
    ResetUserState();
    SetInheritedPath(value.c_str());
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << ToUtf8(value);
    EXPECT_EQ(output, InstallOutput(kAddedBase, CreatedLine(), true)) << ToUtf8(value);
    EXPECT_EQ(ReadUserPathValue().data, StringValue(REG_EXPAND_SZ, base).data)
        << ToUtf8(value) << ": only the directory, none of the inherited entries";
  }
}

TEST_F(ZelkPathTest, SecondRunFindsEverythingInPlace) {
  std::string output;
  EXPECT_EQ(Run(L"", output), 0);
  EXPECT_EQ(output, InstallOutput(kAddedBase, CreatedLine(), true));
  const StoredValue stored = ReadUserPathValue();
  const std::string profile = ReadFileBytes(ProfileFile());

  // In the console that was already open, and in one opened afterwards, which
  // inherits the stored value: the stored value is found, not doubled.
  const std::wstring fresh = std::wstring(kMachinePath) + L";" + kBaseDir;
  for (const wchar_t* inherited : {kMachinePath, fresh.c_str()}) {
    SetInheritedPath(inherited);
    EXPECT_EQ(Run(L"", output), 0);
    EXPECT_EQ(output, InstallOutput(kBaseOnPath, kHasFunctions, false));
    EXPECT_EQ(ReadUserPathValue().data, stored.data);
    EXPECT_EQ(ReadUserPathValue().type, stored.type);
    EXPECT_EQ(ReadFileBytes(ProfileFile()), profile);
  }
}

TEST_F(ZelkPathTest, OtherTargetOnPathProfileStillPointsAtBase) {
  // The folder differs from the base directory, so the test can tell which of the two each step
  // uses: the argument goes on the Path, while the profile lines keep the base directory.
  const std::wstring tools = std::wstring(kWorkDir) + L"\\工具";
  fs::create_directories(fs::path(tools));
  WriteUserPathValue(StringValue(REG_EXPAND_SZ, L"C:\\a"));
  std::string output;
  EXPECT_EQ(Run(L" \"" + tools + L"\"", output), 0);
  EXPECT_EQ(output, InstallOutput("已将 zelk 添加到用户 PATH: " + ToUtf8(tools) + "\n",
                                  CreatedLine(), true));
  EXPECT_EQ(ReadUserPathValue().data, StringValue(REG_EXPAND_SZ, L"C:\\a;" + tools).data);
  EXPECT_EQ(ReadFileBytes(ProfileFile()), kUtf8Bom + kZelkUtf8 + kPlusUtf8);
}

TEST_F(ZelkPathTest, ProfilePerStartingState) {
  ASSERT_EQ(GetACP(), 1252u) << "the sandbox's code page cannot hold the Chinese path";
  for (const ProfileStartingState& c : ProfileStartingStates()) {
    std::string output;
    EXPECT_EQ(RunFrom(c, output), 0) << c.state;
    EXPECT_EQ(output, InstallOutput(kBaseOnPath, c.line, c.closing)) << c.state;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), c.after) << c.state;
  }
}

TEST_F(ZelkPathTest, FailedStepWithNothingChangedIsNotCalledInstalled) {
  const StoredValue dword = {true, REG_DWORD, std::string("\x01\x00\x00\x00", 4)};
  const std::string profile = "# mine\r\n" + kZelkUtf8 + kPlusUtf8;
  struct Case {
    const char* why;
    DWORD heldWithShare;
    std::string profileLine;
  };
  const Case cases[] = {
      {"aliases present", kNotHeld, kHasFunctions},
      {"profile unreadable too", 0, "无法读取 PowerShell profile。\n"},
  };
  for (const Case& c : cases) {
    ResetUserState();
    WriteUserPathValue(dword);
    fs::create_directories(fs::path(ProfileFolder()));
    WriteFileBytes(ProfileFile(), profile);
    HANDLE held = c.heldWithShare == kNotHeld ? INVALID_HANDLE_VALUE : HoldProfile(c.heldWithShare);
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << c.why;
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(output, InstallOutput("无法读取用户 PATH。\n", c.profileLine, Closing::kIncomplete))
        << c.why;
    EXPECT_EQ(ReadUserPathValue().data, dword.data) << c.why;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), profile) << c.why;
  }
}

TEST_F(ZelkPathTest, TwoRunsAtOnceAddTheAliasesOnce) {
  const std::string before = "Set-Alias ll ls\r\n";
  WriteUserPathValue(StringValue(REG_EXPAND_SZ, kBaseDir));
  fs::create_directories(fs::path(ProfileFolder()));
  WriteFileBytes(ProfileFile(), before);
  // A reader that lets no writer in stops both runs at the profile, so that
  // they meet there when it lets go.
  HANDLE reader = HoldProfile(FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  RunningProgram runs[2];
  for (RunningProgram& run : runs) run = StartProgram(InBaseDir(L"zelk-path.exe"), "\n", true);
  for (RunningProgram& run : runs) ResumeProgram(run);
  HANDLE closer = CloseLater(reader, 300);
  ASSERT_NE(closer, nullptr);
  std::multiset<std::string> outputs;
  for (RunningProgram& run : runs) {
    std::string output;
    EXPECT_EQ(FinishProgram(run, output), 0);
    outputs.insert(output);
  }
  WaitForSingleObject(closer, INFINITE);
  CloseHandle(closer);
  EXPECT_EQ(outputs, (std::multiset<std::string>{
                         InstallOutput(kBaseOnPath, CreatedLine(), true),
                         InstallOutput(kBaseOnPath, kHasFunctions, false),
                     }));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), before + kZelkAscii + kPlusAscii);
}

TEST_F(ZelkPathTest, RefusedProfileWriteNamesTheErrorAndHowToAllowIt) {
  if (UnixPathOf(kBaseDir).empty()) GTEST_SKIP() << "needs Wine";
  const std::string mine = "Set-Alias ll ls\r\n";
  struct Case {
    const char* why;
    bool exists;
    std::string line;
  };
  const Case cases[] = {
      {"profile there", true, "无法写入 PowerShell profile (错误 5)。\n"},
      {"no profile yet", false, "无法创建 PowerShell profile (错误 5)。\n"},
  };
  for (const Case& c : cases) {
    ResetUserState();
    WriteUserPathValue(StringValue(REG_EXPAND_SZ, kBaseDir));
    fs::create_directories(fs::path(ProfileFolder()));
    if (c.exists) WriteFileBytes(ProfileFile(), mine);
    const Immutable guarded(c.exists ? ProfileFile() : ProfileFolder());
    ASSERT_TRUE(guarded.IsSet()) << c.why;
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << c.why;
    EXPECT_EQ(output, InstallOutput(kBaseOnPath, c.line + AllowThroughControlledFolderAccess(),
                                    Closing::kIncomplete))
        << c.why;
    EXPECT_EQ(FileExists(ProfileFile()), c.exists) << c.why;
    if (c.exists) {
      EXPECT_EQ(ReadFileBytes(ProfileFile()), mine) << c.why;
    }
  }
}

TEST_F(ZelkPathTest, ProfileWriteCutShortLeavesTheOldBytes) {
  if (UnixPathOf(kBaseDir).empty()) GTEST_SKIP() << "needs Wine";
  struct Case {
    const char* why;
    std::string before;
    int blocks;
    bool onPath;
    Closing closing;
    // Windows says 112 for a full disk; Wine turns a write refused at the
    // limit into 31, and a short write is taken for a full disk.
    const char* error;
  };
  const Case cases[] = {
      {"no byte fits", "# " + std::string(596, 'x') + "\r\n", 1, false, Closing::kCompleted, "31"},
      {"part of the lines fits", "# " + std::string(396, 'x') + "\r\n", 1, true,
       Closing::kIncomplete, "112"},
  };
  for (const Case& c : cases) {
    ResetUserState();
    // Wine started from Linux builds its Path from the registry.
    if (c.onPath) WriteUserPathValue(StringValue(REG_EXPAND_SZ, kBaseDir));
    fs::create_directories(fs::path(ProfileFolder()));
    WriteFileBytes(ProfileFile(), c.before);
    std::string output;
    EXPECT_EQ(RunWithFileLimit(L"", c.blocks, output), 0) << c.why;
    const std::string cannotWrite =
        std::string("无法写入 PowerShell profile (错误 ") + c.error + ")。\n";
    EXPECT_EQ(output, InstallOutput(c.onPath ? kBaseOnPath : kAddedBase, cannotWrite, c.closing))
        << c.why;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), c.before) << c.why;
  }
}

}  // namespace
