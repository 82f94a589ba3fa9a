// zelk-path's note on PowerShell's execution policy, with the policy written
// into the sandbox's registry where Windows keeps it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base_dir.h"
#include "e2e_support.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace {

const wchar_t kInstalledKey[] = L"SOFTWARE\\Microsoft\\PowerShell\\1";
const wchar_t kShellKey[] = L"SOFTWARE\\Microsoft\\PowerShell\\1\\ShellIds\\Microsoft.PowerShell";
const wchar_t kGroupPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\PowerShell";

void SetValue(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD type, const void* data,
              DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void SetString(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::wstring& text) {
  SetValue(root, subKey, name, REG_SZ, text.c_str(),
           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD number) {
  SetValue(root, subKey, name, REG_DWORD, &number, sizeof number);
}

// As Windows PowerShell's set-up leaves the machine.
void InstallPowerShell() { SetDword(HKEY_LOCAL_MACHINE, kInstalledKey, L"Install", 1); }

// Wine reports a server edition to zelk-path alone.
void MakeServer() {
  SetString(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\zelk-path.exe", L"Version",
            L"win2008");
}

std::string Note(const std::string& policy) {
  return "注意: PowerShell 执行策略为 " + policy +
         "，profile 不会运行。请执行: Set-ExecutionPolicy -Scope CurrentUser RemoteSigned\n";
}

std::string GroupPolicyNote(const std::string& policy) {
  return "注意: PowerShell 执行策略由组策略设为 " + policy + "，profile 不会运行。请联系管理员。\n";
}

const DWORD kUnset = 0xFFFFFFFF;

const std::string kNoProfile = "PowerShell 不允许运行脚本，因此未创建 profile。\n";
const std::string kRunAgain = "允许运行脚本后，请再次运行 zelk-path。\n";

using ExecutionPolicyTest = InstallerTest;

TEST_F(ExecutionPolicyTest, NoteAfterCheckAndInstallationWhenTheProfileWouldNotRun) {
  struct Case {
    const char* why;
    bool installed;
    const wchar_t* currentUser;  // nullptr: unset
    const wchar_t* localMachine;
    HKEY policyRoot;  // Group Policy of the machine or the user; nullptr: none
    DWORD enableScripts;
    const wchar_t* policy;
    bool server;
    std::string note;
  };
  const Case cases[] = {
      {"no PowerShell keys", false, nullptr, nullptr, nullptr, kUnset, nullptr, false, ""},
      {"not installed, user setting left behind", false, L"Restricted", nullptr, nullptr, kUnset,
       nullptr, false, ""},
      {"unset on a client", true, nullptr, nullptr, nullptr, kUnset, nullptr, false,
       Note("Restricted")},
      {"unset on a server", true, nullptr, nullptr, nullptr, kUnset, nullptr, true, ""},
      {"Restricted", true, L"Restricted", nullptr, nullptr, kUnset, nullptr, false,
       Note("Restricted")},
      {"AllSigned", true, L"AllSigned", nullptr, nullptr, kUnset, nullptr, false,
       Note("AllSigned")},
      {"RemoteSigned", true, L"RemoteSigned", nullptr, nullptr, kUnset, nullptr, false, ""},
      {"Unrestricted", true, L"Unrestricted", nullptr, nullptr, kUnset, nullptr, false, ""},
      {"Bypass", true, L"Bypass", nullptr, nullptr, kUnset, nullptr, false, ""},
      {"LocalMachine Restricted", true, nullptr, L"Restricted", nullptr, kUnset, nullptr, true,
       Note("Restricted")},
      {"CurrentUser over LocalMachine", true, L"RemoteSigned", L"AllSigned", nullptr, kUnset,
       nullptr, false, ""},
      {"machine Group Policy turns scripts off", true, L"Bypass", nullptr, HKEY_LOCAL_MACHINE, 0,
       nullptr, false, GroupPolicyNote("Restricted")},
      {"user Group Policy AllSigned", true, L"RemoteSigned", nullptr, HKEY_CURRENT_USER, 1,
       L"AllSigned", false, GroupPolicyNote("AllSigned")},
      {"Group Policy RemoteSigned", true, L"Restricted", nullptr, HKEY_LOCAL_MACHINE, 1,
       L"RemoteSigned", false, ""},
  };
  const std::string onPath = "zelk 已在 PATH 中: " + ToUtf8(kBaseDir) + "\n";
  for (const Case& c : cases) {
    RemovePowerShellKeys();
    if (c.installed) InstallPowerShell();
    if (c.currentUser) SetString(HKEY_CURRENT_USER, kShellKey, L"ExecutionPolicy", c.currentUser);
    if (c.localMachine) {
      SetString(HKEY_LOCAL_MACHINE, kShellKey, L"ExecutionPolicy", c.localMachine);
    }
    if (c.policyRoot) SetDword(c.policyRoot, kGroupPolicyKey, L"EnableScripts", c.enableScripts);
    if (c.policyRoot && c.policy)
      SetString(c.policyRoot, kGroupPolicyKey, L"ExecutionPolicy", c.policy);
    if (c.server) MakeServer();

    ResetUserState();
    SetInheritedPath(kMachinePath);
    std::string output;
    EXPECT_EQ(Run(L" --check", output), 0) << c.why;
    EXPECT_EQ(output, Crlf("zelk 目录在 PATH 中: 否\nPowerShell profile: 未配置\n" + c.note) +
                          kClosingPrompt)
        << c.why;

    WriteUserPathValue(StringValue(REG_EXPAND_SZ, kBaseDir));
    if (c.note.empty()) {
      EXPECT_EQ(Run(L"", output), 0) << c.why;
      EXPECT_EQ(output, InstallOutput(onPath, CreatedLine(), true)) << c.why;
      EXPECT_EQ(Run(L"", output), 0) << c.why;
      EXPECT_EQ(output, InstallOutput(onPath, "PowerShell profile 已包含 zelk 函数。\n", false))
          << c.why;
      continue;
    }
    // A new profile would only be an error in every PowerShell window.
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(Run(L"", output), 0) << c.why;
      EXPECT_EQ(output, InstallOutput(onPath, kNoProfile, Closing::kNone, c.note + kRunAgain))
          << c.why;
      EXPECT_FALSE(FileExists(ProfileFolder())) << c.why;
    }
    // An existing profile is extended as before.
    CreateDirectoryW(ProfileFolder().c_str(), nullptr);
    WriteFileBytes(ProfileFile(), "Set-Alias ll ls\r\n");
    EXPECT_EQ(Run(L"", output), 0) << c.why;
    EXPECT_EQ(output, InstallOutput(onPath, CreatedLine(), true, c.note)) << c.why;
    EXPECT_EQ(ReadFileBytes(ProfileFile()).substr(0, 17), "Set-Alias ll ls\r\n") << c.why;
  }
}

TEST_F(ExecutionPolicyTest, PathStepStillRunsWhenNoProfileIsMade) {
  InstallPowerShell();
  std::string output;
  EXPECT_EQ(Run(L"", output), 0);
  EXPECT_EQ(output, InstallOutput("已将 zelk 添加到用户 PATH: " + ToUtf8(kBaseDir) + "\n",
                                  kNoProfile, true, Note("Restricted") + kRunAgain));
  EXPECT_EQ(ReadUserPathValue().data, StringValue(REG_EXPAND_SZ, kBaseDir).data);
  EXPECT_FALSE(FileExists(ProfileFolder()));
}

TEST_F(ExecutionPolicyTest, NoNoteWhenTheInstallationStopsEarly) {
  InstallPowerShell();
  SetString(HKEY_CURRENT_USER, kShellKey, L"ExecutionPolicy", L"Restricted");
  std::string output;
  EXPECT_EQ(Run(L" D:\\no-such-folder", output), 1);
  EXPECT_EQ(output, Crlf("\n=== Zelk-Path 安装 ===\n\n错误: 目录不存在: D:\\no-such-folder\n") +
                        kClosingPrompt);
}

}  // namespace
