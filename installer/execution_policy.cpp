/*
 * Reads PowerShell's policy settings from the registry and turns them into a warning when the
 * user's profile would not run. MachineExecutionPolicyNote gathers the settings, and
 * ExecutionPolicyNote goes through them from strongest to weakest and lets the first that is set
 * decide. That decision takes plain strings and touches no registry, so it can be tested alone. A
 * value that is missing or cannot be read becomes an empty string, which counts as unset all the
 * way through.
 */
#include "execution_policy.h"

#include <windows.h>

#include <versionhelpers.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

const wchar_t kInstalledKey[] = L"SOFTWARE\\Microsoft\\PowerShell\\1";
const wchar_t kShellKey[] = L"SOFTWARE\\Microsoft\\PowerShell\\1\\ShellIds\\Microsoft.PowerShell";
const wchar_t kGroupPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\PowerShell";

// The policy's own spelling; a name PowerShell does not know reads as
// Restricted there. nullptr when unset.
const char* PolicyName(const std::wstring& setting) {
  if (setting.empty()) return nullptr;
  for (const char* name : {"Bypass", "Unrestricted", "RemoteSigned", "AllSigned", "Restricted"}) {
    // The names are plain ASCII, so widening them char by char is exact. The pointer returned is
    // to a literal and outlives the call.
    const std::wstring wide(name, name + strlen(name));
    if (_wcsicmp(setting.c_str(), wide.c_str()) == 0) return name;
  }
  return "Restricted";
}

// Comparing exact case is enough, as callers pass a name from PolicyName or a built-in default. It
// must not be null.
bool BlocksProfile(const char* policy) {
  return strcmp(policy, "Restricted") == 0 || strcmp(policy, "AllSigned") == 0;
}

// A string value as stored, a DWORD in decimal; "" for anything else.
std::wstring ReadSetting(HKEY root, const wchar_t* subKey, const wchar_t* name) {
  HKEY key = nullptr;
  // Asks for the 64-bit view, as a 32-bit process would otherwise be sent to a separate copy of
  // SOFTWARE.
  if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return L"";
  }
  std::wstring text;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // Zeros after the data end the string even when it was stored without one.
    std::vector<BYTE> data(size + 2 * sizeof(wchar_t), 0);
    // `size` leaves out the spare zeros, so a value that grew since the first call fails here and
    // reads as unset.
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
      if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD number = 0;
        memcpy(&number, data.data(), sizeof number);
        // A DWORD 1 becomes "1", the form GroupPolicySetting compares with.
        text = std::to_wstring(number);
      } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        text = reinterpret_cast<const wchar_t*>(data.data());
      }
    }
  }
  RegCloseKey(key);
  return text;
}

bool PowerShellInstalled() {
  HKEY key = nullptr;
  // Only the presence of the key counts; none of its values is read.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalledKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

std::wstring ReadGroupPolicy(HKEY root) {
  return GroupPolicySetting(ReadSetting(root, kGroupPolicyKey, L"EnableScripts"),
                            ReadSetting(root, kGroupPolicyKey, L"ExecutionPolicy"));
}

}  // namespace

std::wstring GroupPolicySetting(const std::wstring& enableScripts,
                                const std::wstring& executionPolicy) {
  if (enableScripts == L"0") return L"Restricted";
  // An empty policy here leaves the scope unset, and the next one decides.
  if (enableScripts == L"1") return executionPolicy;
  return L"";
}

std::string ExecutionPolicyNote(const std::wstring& machinePolicy, const std::wstring& userPolicy,
                                const std::wstring& currentUser, const std::wstring& localMachine,
                                bool server, bool noProfileMade) {
  const std::string runAgain = noProfileMade ? "允许运行脚本后，请再次运行 zelk-path。\n" : "";
  // Group Policy outranks what Set-ExecutionPolicy writes, so only an
  // administrator can lift it.
  for (const std::wstring* setting : {&machinePolicy, &userPolicy}) {
    const char* policy = PolicyName(*setting);
    if (policy == nullptr) continue;
    // A scope that allows scripts ends the search too: RemoteSigned from Group Policy gives no
    // note even when CurrentUser says Restricted.
    if (!BlocksProfile(policy)) return "";
    return std::string("注意: PowerShell 执行策略由组策略设为 ") + policy +
           "，profile 不会运行。请联系管理员。\n" + runAgain;
  }
  const char* policy = PolicyName(currentUser);
  if (policy == nullptr) policy = PolicyName(localMachine);
  if (policy == nullptr) policy = server ? "RemoteSigned" : "Restricted";
  if (!BlocksProfile(policy)) return "";
  return std::string("注意: PowerShell 执行策略为 ") + policy +
         "，profile 不会运行。请执行: Set-ExecutionPolicy -Scope CurrentUser RemoteSigned\n" +
         runAgain;
}

std::string MachineExecutionPolicyNote(bool noProfileMade) {
  if (!PowerShellInstalled()) return "";
  return ExecutionPolicyNote(ReadGroupPolicy(HKEY_LOCAL_MACHINE),
                             ReadGroupPolicy(HKEY_CURRENT_USER),
                             ReadSetting(HKEY_CURRENT_USER, kShellKey, L"ExecutionPolicy"),
                             ReadSetting(HKEY_LOCAL_MACHINE, kShellKey, L"ExecutionPolicy"),
                             IsWindowsServer(), noProfileMade);
}

// The note goes in as an argument, not as the format, so a percent sign in it would print as it
// is.
void PrintExecutionPolicyNote() { printf("%s", MachineExecutionPolicyNote(false).c_str()); }
