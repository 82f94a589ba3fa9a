// zelk-path --uninstall as a user runs it after an installation: the
// installed program, the sandbox's own HKCU\Environment and Documents folder.
// Each case installs from a starting state and uninstalls again, and expects
// the starting bytes back wherever the installation added them.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
const std::string kPathRemoved = "已从用户 PATH 中移除 zelk: " + kBase + "\n";
const std::string kPathAbsent = "用户 PATH 中没有 zelk: " + kBase + "\n";
const std::string kBaseOnPath = "zelk 已在 PATH 中: " + kBase + "\n";
const std::string kProfileAbsent = "PowerShell profile 中没有 zelk 函数。\n";
const std::string kNoProfile = "没有 PowerShell profile，无需移除。\n";

std::string ProfileRemoved() {
  return "已从 PowerShell profile 中移除 zelk 函数: " + ToUtf8(ProfileFile()) + "\n";
}

std::string ProfileEmptied() {
  return "已从 PowerShell profile 中移除 zelk 函数，profile 中已无其他内容，留为空文件: " +
         ToUtf8(ProfileFile()) + "\n";
}

enum class Removal { kRemoved, kNothing, kIncomplete };

std::string UninstallOutput(const std::string& pathLine, const std::string& profileLine,
                            Removal closing) {
  std::string text =
      "\n=== Zelk-Path 卸载 ===\n\n" + pathLine + profileLine + "\n========================\n";
  if (closing == Removal::kRemoved) {
    text += "已移除 zelk 的 PATH 和 profile 设置。请重新打开终端。\n";
  } else if (closing == Removal::kNothing) {
    text += "没有需要移除的 zelk 设置。\n";
  } else {
    text += "zelk 卸载未完成，请查看上面的信息。\n";
  }
  text +=
      "程序目录未删除 (其中有 zelk 的程序和 exe-map.json)，如不再需要请手动删除: " + kBase + "\n";
  return Crlf(text) + kClosingPrompt;
}

// Wine's ReplaceFileW first moves the old file aside under a name from
// GetTempFileNameW ("rf" and four hex digits), which makes that file, and
// leaves it when the move fails; Windows' ReplaceFileW makes no file.
bool IsWinesReplaceFileLeftover(const std::wstring& name) {
  if (name.size() != 10 || name.compare(0, 2, L"rf") != 0 || name.compare(6, 4, L".tmp") != 0) {
    return false;
  }
  return name.find_first_not_of(L"0123456789ABCDEFabcdef", 2) == 6;
}

// Files in the profile folder other than the profile: a temporary left over.
std::set<std::wstring> OtherFilesBesideTheProfile() {
  std::set<std::wstring> others;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(fs::path(ProfileFolder()), ignored)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name != L"profile.ps1" && !IsWinesReplaceFileLeftover(name)) others.insert(name);
  }
  return others;
}

using UninstallTest = InstallerTest;

// Where the uninstalled profile cannot be the starting bytes: a line break
// or a piece of a character that the installation added to the user's own
// last line, or zelk's lines that the profile held before.
std::map<std::string, std::string> UninstalledUnlikeTheStart() {
  return {
      {"none", ""},
      {"empty", ""},
      {"ASCII without line feed", "Set-Alias ll ls\r\n"},
      {"UTF-8 with BOM", kUtf8Bom + "# 中文\r\n"},
      {"UTF-16 LE of odd length, last byte completes a line feed",
       kUtf16LeBom + Utf16Bytes(L"# 中文\r\n", false)},
      {"UTF-16 BE of odd length, last byte completes a line feed",
       kUtf16BeBom + Utf16Bytes(L"# 中文\n", true)},
      {"UTF-32 BE without line feed", kUtf32BeBom + Utf32Bytes(L"# 中文\r\n", true)},
      {"both in UTF-32 LE", ""},
      {"BOM-less with the ASCII lines", "# mine\r\n"},
      {"only zelk", ""},
      {"both present", "# mine\r\n"},
      {"earlier functions, ASCII form", "# mine\r\n"},
      {"earlier functions, UTF-8 with BOM", ""},
      {"earlier functions and the aliases", ""},
  };
}

TEST_F(UninstallTest, EveryProfileStartingStateComesBack) {
  ASSERT_EQ(GetACP(), 1252u) << "the starting states are those of code page 1252";
  std::map<std::string, std::string> unlike = UninstalledUnlikeTheStart();
  for (const ProfileStartingState& state : ProfileStartingStates()) {
    std::string output;
    RunFrom(state, output);
    const std::string installed = ReadFileBytes(ProfileFile());
    const auto found = unlike.find(state.state);
    const std::string expected = found == unlike.end() ? state.before : found->second;
    if (found != unlike.end()) unlike.erase(found);
    std::string line = ProfileRemoved();
    if (installed == expected) {
      line = FileExists(ProfileFile()) ? kProfileAbsent : kNoProfile;
    } else if (expected.empty()) {
      line = ProfileEmptied();
    }
    EXPECT_EQ(Run(L" --uninstall", output), 0) << state.state;
    EXPECT_EQ(output, UninstallOutput(kPathAbsent, line,
                                      line == ProfileRemoved() || line == ProfileEmptied()
                                          ? Removal::kRemoved
                                          : Removal::kNothing))
        << state.state;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), expected) << state.state;
    EXPECT_EQ(FileExists(ProfileFile()), state.exists || !installed.empty()) << state.state;
    EXPECT_TRUE(OtherFilesBesideTheProfile().empty()) << state.state;

    // Twice in a row: the second run finds nothing and changes nothing.
    EXPECT_EQ(Run(L" --uninstall", output), 0) << state.state;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), expected) << state.state;
  }
  for (const auto& left : unlike) ADD_FAILURE() << "no such starting state: " << left.first;
}

TEST_F(UninstallTest, PathValuesComeBackAsTheyWere) {
  const std::wstring base = kBaseDir;
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", kBaseDir);
  struct Case {
    const char* why;
    StoredValue before;
    StoredValue after;
  };
  const Case cases[] = {
      {"no value", StoredValue(), StringValue(REG_EXPAND_SZ, L"")},
      {"other entries", StringValue(REG_EXPAND_SZ, L"C:\\a"), StringValue(REG_EXPAND_SZ, L"C:\\a")},
      {"REG_SZ", StringValue(REG_SZ, L"C:\\a"), StringValue(REG_SZ, L"C:\\a")},
      {"references and empty entries", StringValue(REG_EXPAND_SZ, L";%USERPROFILE%\\bin;;C:\\B"),
       StringValue(REG_EXPAND_SZ, L";%USERPROFILE%\\bin;;C:\\B")},
      {"alone", StringValue(REG_EXPAND_SZ, base), StringValue(REG_EXPAND_SZ, L"")},
      {"first", StringValue(REG_EXPAND_SZ, base + L";C:\\a"), StringValue(REG_EXPAND_SZ, L"C:\\a")},
      {"last", StringValue(REG_SZ, L"C:\\a;" + base), StringValue(REG_SZ, L"C:\\a")},
      {"twice", StringValue(REG_EXPAND_SZ, base + L";C:\\a;" + base + L";C:\\b"),
       StringValue(REG_EXPAND_SZ, L"C:\\a;C:\\b")},
      {"other case", StringValue(REG_EXPAND_SZ, L"C:\\a;d:\\DESKTOP\\系统工具\\TOVRIK"),
       StringValue(REG_EXPAND_SZ, L"C:\\a")},
      {"trailing backslash", StringValue(REG_EXPAND_SZ, base + L"\\;C:\\a"),
       StringValue(REG_EXPAND_SZ, L"C:\\a")},
      {"quoted", StringValue(REG_EXPAND_SZ, L"C:\\a;\"" + base + L"\""),
       StringValue(REG_EXPAND_SZ, L"C:\\a")},
      {"as a reference", StringValue(REG_EXPAND_SZ, L"%ZELK_TEST_DIR%;C:\\a"),
       StringValue(REG_EXPAND_SZ, L"C:\\a")},
      // Windows takes a REG_SZ value as it stands: the installation added the folder.
      {"reference in REG_SZ", StringValue(REG_SZ, L"%ZELK_TEST_DIR%"),
       StringValue(REG_SZ, L"%ZELK_TEST_DIR%")},
      {"longer name and subfolder", StringValue(REG_EXPAND_SZ, base + L"-old;" + base + L"\\bin"),
       StringValue(REG_EXPAND_SZ, base + L"-old;" + base + L"\\bin")},
  };
  for (const Case& c : cases) {
    ResetUserState();
    WriteUserPathValue(c.before);
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << c.why;
    EXPECT_EQ(Run(L" --uninstall", output), 0) << c.why;
    EXPECT_EQ(output, UninstallOutput(kPathRemoved, ProfileEmptied(), Removal::kRemoved)) << c.why;
    const StoredValue after = ReadUserPathValue();
    EXPECT_TRUE(after.exists) << c.why;
    EXPECT_EQ(after.type, c.after.type) << c.why;
    EXPECT_EQ(after.data, c.after.data) << c.why;

    EXPECT_EQ(Run(L" --uninstall", output), 0) << c.why;
    EXPECT_EQ(output, UninstallOutput(kPathAbsent, kProfileAbsent, Removal::kNothing)) << c.why;
    EXPECT_EQ(ReadUserPathValue().data, c.after.data) << c.why;
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

TEST_F(UninstallTest, ValueThatIsNotOneStringIsLeftAlone) {
  const StoredValue dword = {true, REG_DWORD, std::string("\x01\x00\x00\x00", 4)};
  const std::wstring nul = std::wstring(kBaseDir) + std::wstring(1, L'\0') + L"C:\\a";
  const StoredValue embeddedNul = StringValue(REG_EXPAND_SZ, nul);
  for (const StoredValue& value : {dword, embeddedNul}) {
    ResetUserState();
    WriteUserPathValue(value);
    std::string output;
    EXPECT_EQ(Run(L" --uninstall", output), 1) << value.type;
    EXPECT_EQ(output, UninstallOutput("用户 PATH 不是一个字符串值，未作更改。\n", kNoProfile,
                                      Removal::kIncomplete))
        << value.type;
    EXPECT_EQ(ReadUserPathValue().data, value.data) << value.type;
  }
}

TEST_F(UninstallTest, CheckAfterwardsFindsNoPathEntry) {
  std::string output;
  EXPECT_EQ(Run(L"", output), 0);
  EXPECT_EQ(Run(L" --uninstall", output), 0);
  EXPECT_EQ(output, UninstallOutput(kPathRemoved, ProfileEmptied(), Removal::kRemoved));
  // A console opened afterwards inherits the machine's folders and the user's value.
  const StoredValue stored = ReadUserPathValue();
  std::wstring user(reinterpret_cast<const wchar_t*>(stored.data.data()),
                    stored.data.size() / sizeof(wchar_t));
  while (!user.empty() && user.back() == L'\0') user.pop_back();
  const std::wstring inherited = std::wstring(kMachinePath) + L";" + user;
  SetInheritedPath(inherited.c_str());
  EXPECT_EQ(Run(L" --check", output), 0);
  EXPECT_EQ(output, Crlf("zelk 目录在 PATH 中: 否\nPowerShell profile: 未配置\n") + kClosingPrompt);
}

TEST_F(UninstallTest, ReinstallInTheConsoleThatUninstalledPutsThePathBack) {
  const std::string kAddedBase = "已将 zelk 添加到用户 PATH: " + kBase + "\n";
  std::string output;
  EXPECT_EQ(Run(L"", output), 0);
  // A console opened after the installation keeps the folder on its own Path.
  const std::wstring inherited = std::wstring(kMachinePath) + L";" + kBaseDir;
  SetInheritedPath(inherited.c_str());
  EXPECT_EQ(Run(L" --uninstall", output), 0);
  EXPECT_EQ(output, UninstallOutput(kPathRemoved, ProfileEmptied(), Removal::kRemoved));
  EXPECT_EQ(Run(L" --check", output), 0);
  EXPECT_EQ(FirstLine(output), "zelk 目录在 PATH 中: 否\r\n");

  EXPECT_EQ(Run(L"", output), 0);
  EXPECT_EQ(output, InstallOutput(kAddedBase, CreatedLine(), true));
  EXPECT_EQ(ReadUserPathValue().data, StringValue(REG_EXPAND_SZ, kBaseDir).data);
  EXPECT_EQ(Run(L" --check", output), 0);
  EXPECT_EQ(FirstLine(output), "zelk 目录在 PATH 中: 是\r\n");

  // On the machine's Path, the folder reaches every new terminal already.
  const StoredValue machine = ReadMachinePathValue();
  ResetUserState();
  WriteMachinePathValue(
      StringValue(REG_EXPAND_SZ, L"%SystemRoot%\\system32;" + std::wstring(kBaseDir)));
  SetInheritedPath(kMachinePath);
  EXPECT_EQ(Run(L"", output), 0);
  EXPECT_EQ(output, InstallOutput(kBaseOnPath, CreatedLine(), true));
  EXPECT_FALSE(ReadUserPathValue().exists);
  WriteMachinePathValue(machine);
}

TEST_F(UninstallTest, ProfileThatCannotBeRewrittenIsLeftAsItWas) {
  if (UnixPathOf(kBaseDir).empty()) GTEST_SKIP() << "needs Wine";
  const std::string profile = "Set-Alias ll ls\r\n" + kZelkAscii + kPlusAscii;
  struct Case {
    const char* why;
    DWORD heldWithShare;  // kNotHeld, or the share mode of a reader's handle
    bool guardProfile;    // made unwritable as Controlled Folder Access does
    bool guardFolder;
    std::string line;
  };
  const std::string cannotWrite5 =
      "无法写入 PowerShell profile (错误 5)。\n" + AllowThroughControlledFolderAccess();
  const Case cases[] = {
      {"held, no writer allowed", FILE_SHARE_READ, false, false,
       "无法写入 PowerShell profile (错误 32)。\n"},
      {"held, nobody allowed", 0, false, false, "无法读取 PowerShell profile (错误 32)。\n"},
      {"guarded profile", kNotHeld, true, false, cannotWrite5},
      {"guarded folder", kNotHeld, false, true, cannotWrite5},
  };
  for (const Case& c : cases) {
    ResetUserState();
    WriteUserPathValue(StringValue(REG_EXPAND_SZ, L"C:\\a;" + std::wstring(kBaseDir)));
    fs::create_directories(fs::path(ProfileFolder()));
    WriteFileBytes(ProfileFile(), profile);
    HANDLE held = c.heldWithShare == kNotHeld ? INVALID_HANDLE_VALUE : HoldProfile(c.heldWithShare);
    std::string output;
    int code = 0;
    {
      const Immutable guardedProfile(c.guardProfile ? ProfileFile() : L"");
      const Immutable guardedFolder(c.guardFolder ? ProfileFolder() : L"");
      ASSERT_EQ(guardedProfile.IsSet(), c.guardProfile) << c.why;
      ASSERT_EQ(guardedFolder.IsSet(), c.guardFolder) << c.why;
      code = Run(L" --uninstall", output);
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(code, 1) << c.why;
    EXPECT_EQ(output, UninstallOutput(kPathRemoved, c.line, Removal::kIncomplete)) << c.why;
    EXPECT_EQ(ReadUserPathValue().data, StringValue(REG_EXPAND_SZ, L"C:\\a").data) << c.why;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), profile) << c.why;
    EXPECT_TRUE(OtherFilesBesideTheProfile().empty()) << c.why;
  }
}

TEST_F(UninstallTest, LineEndsComeBackAsTheUserHadThem) {
  struct Case {
    const char* why;
    std::string before;
  };
  const Case cases[] = {
      {"lone CRs", "# a\r# b\r"},
      {"lone CRs, last line without end", "# a\r# b"},
      {"one line, lone CR", "# a\r"},
      {"line feeds", "# a\n# b\n"},
      {"CR LF", "# a\r\n# b\r\n"},
      {"lone CRs in UTF-16 LE", kUtf16LeBom + Utf16Bytes(L"# 中文\r# b\r", false)},
  };
  for (const Case& c : cases) {
    ResetUserState();
    fs::create_directories(fs::path(ProfileFolder()));
    WriteFileBytes(ProfileFile(), c.before);
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << c.why;
    EXPECT_NE(ReadFileBytes(ProfileFile()), c.before) << c.why << ": installed";
    EXPECT_EQ(Run(L" --uninstall", output), 0) << c.why;
    EXPECT_EQ(output, UninstallOutput(kPathRemoved, ProfileRemoved(), Removal::kRemoved)) << c.why;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), c.before) << c.why;
  }
}

// The user's guide has the completion line put in each PowerShell's
// $PROFILE or in profile.ps1; once the base directory is gone it would warn
// in every window.
TEST_F(UninstallTest, CompletionLineGoesWhereverTheGuideHadItPut) {
  const std::string now =
      "try { $zelkScript = zelk --completion powershell 2>$null | Out-String; if ($LASTEXITCODE "
      "-ne 0) { throw } Invoke-Expression $zelkScript } catch { Write-Warning 'zelk --completion "
      "powershell did not run: no completion of zelk names' }";
  const std::string before = "zelk --completion powershell | Out-String | Invoke-Expression";
  const std::wstring windowsHost = ProfileFolder() + L"\\Microsoft.PowerShell_profile.ps1";
  const std::wstring sevenFolder =
      ProfileFolder().substr(0, ProfileFolder().rfind(L'\\')) + L"\\PowerShell";
  const std::wstring sevenHost = sevenFolder + L"\\Microsoft.PowerShell_profile.ps1";
  auto removed = [](const std::wstring& file) {
    return "已从 PowerShell profile 中移除 zelk 的补全行: " + ToUtf8(file) + "\n";
  };
  const std::string mine = "Set-Alias ll ls\r\n";

  // Below zelk's lines in profile.ps1, and in both hosts' profiles.
  ResetUserState();
  fs::create_directories(fs::path(ProfileFolder()));
  fs::create_directories(fs::path(sevenFolder));
  WriteFileBytes(ProfileFile(), mine + kZelkAscii + kPlusAscii + now + "\r\n");
  WriteFileBytes(windowsHost, now + "\r\n" + mine);
  WriteFileBytes(sevenHost, before + "\n");
  std::string output;
  EXPECT_EQ(Run(L" --uninstall", output), 0);
  EXPECT_EQ(output, UninstallOutput(kPathAbsent,
                                    ProfileRemoved() + removed(ProfileFile()) +
                                        removed(windowsHost) + removed(sevenHost),
                                    Removal::kRemoved));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), mine);
  EXPECT_EQ(ReadFileBytes(windowsHost), mine);
  EXPECT_EQ(ReadFileBytes(sevenHost), "");
  EXPECT_TRUE(FileExists(sevenHost)) << "left empty, not deleted";

  // Nothing left: the second run says so, and a line the user changed stays.
  WriteFileBytes(sevenHost, "  " + before + "\r\n");
  EXPECT_EQ(Run(L" --uninstall", output), 0);
  EXPECT_EQ(output, UninstallOutput(kPathAbsent, kProfileAbsent, Removal::kNothing));
  EXPECT_EQ(ReadFileBytes(sevenHost), "  " + before + "\r\n");

  // Only the completion line in profile.ps1.
  WriteFileBytes(ProfileFile(), before + "\r\n");
  EXPECT_EQ(Run(L" --uninstall", output), 0);
  EXPECT_EQ(output, UninstallOutput(kPathAbsent, kProfileAbsent + removed(ProfileFile()),
                                    Removal::kRemoved));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), "");

  // A host profile that cannot be rewritten fails the run and keeps its bytes.
  WriteFileBytes(windowsHost, now + "\r\n");
  HANDLE held = CreateFileW(windowsHost.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Run(L" --uninstall", output), 1);
  CloseHandle(held);
  EXPECT_EQ(output,
            UninstallOutput(kPathAbsent,
                            kProfileAbsent + "未能移除 zelk 的补全行: " + ToUtf8(windowsHost) +
                                "\n无法写入 PowerShell profile (错误 32)。\n",
                            Removal::kIncomplete));
  EXPECT_EQ(ReadFileBytes(windowsHost), now + "\r\n");
  std::error_code ignored;
  fs::remove_all(fs::path(sevenFolder), ignored);
}

// A profile kept elsewhere (dotfiles) and linked in: the lines come out of
// the file it leads to, and the link stays. Wine 8 makes no Windows symbolic
// link (CreateSymbolicLinkW does nothing); a Linux one, which Wine opens as
// the file it leads to and names by that file's path, stands in.
TEST_F(UninstallTest, LinkedProfileKeepsItsLink) {
  if (UnixPathOf(kBaseDir).empty()) GTEST_SKIP() << "needs Wine";
  const std::string mine = "Set-Alias ll ls\r\n";
  const std::wstring dotfiles = std::wstring(kWorkDir) + L"\\dotfiles";
  const std::wstring kept = dotfiles + L"\\profile.ps1";
  for (const bool symbolic : {true, false}) {
    const char* why = symbolic ? "symbolic link" : "hard link";
    ResetUserState();
    fs::create_directories(fs::path(ProfileFolder()));
    fs::create_directories(fs::path(dotfiles));
    WriteFileBytes(kept, mine + kZelkAscii + kPlusAscii);
    if (symbolic) {
      ASSERT_EQ(RunUnixCommand({"ln", "-s", UnixPathOf(kept), UnixPathOf(ProfileFile())}, kWorkDir),
                0);
    } else {
      ASSERT_TRUE(CreateHardLinkW(ProfileFile().c_str(), kept.c_str(), nullptr));
    }
    std::string output;
    EXPECT_EQ(Run(L" --uninstall", output), 0) << why;
    EXPECT_EQ(output, UninstallOutput(kPathAbsent, ProfileRemoved(), Removal::kRemoved)) << why;
    EXPECT_EQ(ReadFileBytes(kept), mine) << why;
    EXPECT_EQ(ReadFileBytes(ProfileFile()), mine) << why;
    if (symbolic) {
      EXPECT_EQ(RunUnixCommand({"test", "-L", UnixPathOf(ProfileFile())}, kWorkDir), 0)
          << "still a link";
    } else {
      // Both names still one file.
      EXPECT_EQ(RunUnixCommand({"sh", "-c", "test \"$0\" -ef \"$1\"", UnixPathOf(kept),
                                UnixPathOf(ProfileFile())},
                               kWorkDir),
                0)
          << why;
    }
    EXPECT_TRUE(OtherFilesBesideTheProfile().empty()) << why;
    size_t inDotfiles = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(dotfiles))) {
      (void)entry;
      ++inDotfiles;
    }
    EXPECT_EQ(inDotfiles, 1u) << why << ": no temporary left beside the file";
    // Wine cannot remove a link whose file is gone: the link goes first, from Linux.
    RunUnixCommand({"rm", "-f", UnixPathOf(ProfileFile())}, kWorkDir);
    fs::remove_all(fs::path(dotfiles));
  }
}

// What the profile carries besides its bytes stays with it. Wine keeps the
// hidden and system attributes; it keeps no access entries, owners or
// streams of its own, so those rest on ReplaceFileW (ProfileRewriteTest).
TEST_F(UninstallTest, ProfileKeepsItsAttributes) {
  const std::string mine = "Set-Alias ll ls\r\n";
  ResetUserState();
  fs::create_directories(fs::path(ProfileFolder()));
  WriteFileBytes(ProfileFile(), mine + kZelkAscii + kPlusAscii);
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(ProfileFile().c_str(), attributes));
  ASSERT_EQ(GetFileAttributesW(ProfileFile().c_str()), attributes);
  std::string output;
  EXPECT_EQ(Run(L" --uninstall", output), 0);
  EXPECT_EQ(output, UninstallOutput(kPathAbsent, ProfileRemoved(), Removal::kRemoved));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), mine);
  EXPECT_EQ(GetFileAttributesW(ProfileFile().c_str()), attributes);
  SetFileAttributesW(ProfileFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Read-only is the user's own setting, not Controlled Folder Access. Wine as
// root opens a read-only file for writing, and refuses only its replacement.
TEST_F(UninstallTest, ReadOnlyProfileIsSaidToBeReadOnly) {
  const std::string profile = "Set-Alias ll ls\r\n" + kZelkAscii + kPlusAscii;
  ResetUserState();
  fs::create_directories(fs::path(ProfileFolder()));
  WriteFileBytes(ProfileFile(), profile);
  ASSERT_TRUE(SetFileAttributesW(ProfileFile().c_str(), FILE_ATTRIBUTE_READONLY));
  std::string output;
  EXPECT_EQ(Run(L" --uninstall", output), 1);
  EXPECT_EQ(output,
            UninstallOutput(kPathAbsent,
                            "无法写入 PowerShell profile (错误 5)。\n"
                            "PowerShell profile 是只读文件: 请先去掉它的只读属性 (attrib -r \"" +
                                ToUtf8(ProfileFile()) + "\")，然后再运行一次。\n",
                            Removal::kIncomplete));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), profile);
  EXPECT_TRUE(GetFileAttributesW(ProfileFile().c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(OtherFilesBesideTheProfile().empty());
  SetFileAttributesW(ProfileFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(UninstallTest, RewriteCutShortLeavesTheOldProfile) {
  if (UnixPathOf(kBaseDir).empty()) GTEST_SKIP() << "needs Wine";
  // The new profile is larger than the 512 bytes the limit lets a file grow to.
  const std::string mine = "# " + std::string(596, 'x') + "\r\n";
  const std::string profile = mine + kZelkAscii + kPlusAscii;
  ResetUserState();
  fs::create_directories(fs::path(ProfileFolder()));
  WriteFileBytes(ProfileFile(), profile);
  std::string output;
  EXPECT_EQ(RunWithFileLimit(L" --uninstall", 1, output), 1);
  EXPECT_EQ(output, UninstallOutput(kPathAbsent, "无法写入 PowerShell profile (错误 112)。\n",
                                    Removal::kIncomplete));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), profile);
  EXPECT_TRUE(OtherFilesBesideTheProfile().empty());
}

TEST_F(UninstallTest, KilledBeforeTheRenameLeavesTheOldProfile) {
  const std::string mine = "Set-Alias ll ls\r\n";
  const std::string profile = mine + kZelkAscii + kPlusAscii;
  ResetUserState();
  fs::create_directories(fs::path(ProfileFolder()));
  WriteFileBytes(ProfileFile(), profile);
  // A reader that lets writers in but no rename holds the run at its last
  // step, with the new profile written beside the old one.
  HANDLE reader =
      CreateFileW(ProfileFile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  RunningProgram run = StartProgram(InBaseDir(L"zelk-path.exe") + L" --uninstall", "\n");
  while (OtherFilesBesideTheProfile().empty() &&
         WaitForSingleObject(run.process, 10) == WAIT_TIMEOUT) {
  }
  KillProgram(run);
  std::string output;
  FinishProgram(run, output);
  EXPECT_FALSE(OtherFilesBesideTheProfile().empty()) << "killed with the new profile beside it";
  CloseHandle(reader);
  EXPECT_EQ(ReadFileBytes(ProfileFile()), profile);

  // The next run removes what the killed one left and does the work.
  EXPECT_EQ(Run(L" --uninstall", output), 0);
  EXPECT_EQ(output, UninstallOutput(kPathAbsent, ProfileRemoved(), Removal::kRemoved));
  EXPECT_EQ(ReadFileBytes(ProfileFile()), mine);
  EXPECT_TRUE(OtherFilesBesideTheProfile().empty());
}

TEST_F(UninstallTest, RunsAtOnceGiveOneResult) {
  const std::string mine = "Set-Alias ll ls\r\n";
  const std::string installed = mine + kZelkAscii + kPlusAscii;
  const std::wstring onPath = std::wstring(kMachinePath) + L";" + kBaseDir;
  struct Case {
    const char* why;
    const wchar_t* second;  // the other run's arguments
  };
  for (const Case& c :
       {Case{"two uninstallations", L" --uninstall"}, Case{"with an installation", L""}}) {
    ResetUserState();
    // On the machine's Path, which the uninstallation leaves alone.
    WriteMachinePathValue(StringValue(REG_EXPAND_SZ, onPath));
    fs::create_directories(fs::path(ProfileFolder()));
    WriteFileBytes(ProfileFile(), installed);
    // A reader that lets no writer in stops both runs at the profile, so that
    // they meet there when it lets go.
    HANDLE reader = HoldProfile(FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << c.why;
    RunningProgram runs[2] = {
        StartProgram(InBaseDir(L"zelk-path.exe") + L" --uninstall", "\n", true),
        StartProgram(InBaseDir(L"zelk-path.exe") + c.second, "\n", true)};
    for (RunningProgram& run : runs) ResumeProgram(run);
    HANDLE closer = CloseLater(reader, 300);
    ASSERT_NE(closer, nullptr) << c.why;
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) EXPECT_EQ(FinishProgram(runs[i], outputs[i]), 0) << c.why;
    WaitForSingleObject(closer, INFINITE);
    CloseHandle(closer);
    const std::string after = ReadFileBytes(ProfileFile());
    EXPECT_TRUE(OtherFilesBesideTheProfile().empty()) << c.why;
    if (std::wstring(c.second).empty()) {
      // Whichever came first, the profile is what the later run leaves.
      const bool installedLast = outputs[1] == InstallOutput(kBaseOnPath, CreatedLine(), true);
      EXPECT_EQ(after, installedLast ? installed : mine) << c.why << "\n" << outputs[1];
    } else {
      EXPECT_EQ(after, mine) << c.why;
      const std::set<std::string> allowed = {
          UninstallOutput(kPathAbsent, ProfileRemoved(), Removal::kRemoved),
          UninstallOutput(kPathAbsent, kProfileAbsent, Removal::kNothing)};
      for (const std::string& output : outputs) EXPECT_EQ(allowed.count(output), 1u) << output;
    }
  }
}

}  // namespace
