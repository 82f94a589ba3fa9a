#include "zelk_path_test_support.h"

#include <shlobj.h>

#include <filesystem>
#include <vector>

#include "base_dir.h"
#include "e2e_support.h"
#include "profile_starting_states.h"
#include "unix_command.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kUserEnvironment[] = L"Environment";
const wchar_t kMachineEnvironment[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

StoredValue ReadPathValue(HKEY root, const wchar_t* subKey) {
  StoredValue value;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open " << ToUtf8(subKey);
    return value;
  }
  DWORD size = 0;
  if (RegQueryValueExW(key, L"Path", nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<BYTE> data(size + 1);
    RegQueryValueExW(key, L"Path", nullptr, &value.type, data.data(), &size);
    value.exists = true;
    value.data.assign(reinterpret_cast<const char*>(data.data()), size);
  }
  RegCloseKey(key);
  return value;
}

void WritePathValue(HKEY root, const wchar_t* subKey, const StoredValue& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(root, subKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  if (value.exists) {
    EXPECT_EQ(RegSetValueExW(key, L"Path", 0, value.type,
                             reinterpret_cast<const BYTE*>(value.data.data()),
                             static_cast<DWORD>(value.data.size())),
              ERROR_SUCCESS);
  } else {
    RegDeleteValueW(key, L"Path");
  }
  RegCloseKey(key);
}

}  // namespace

StoredValue ReadUserPathValue() { return ReadPathValue(HKEY_CURRENT_USER, kUserEnvironment); }

void WriteUserPathValue(const StoredValue& value) {
  WritePathValue(HKEY_CURRENT_USER, kUserEnvironment, value);
}

StoredValue ReadMachinePathValue() {
  return ReadPathValue(HKEY_LOCAL_MACHINE, kMachineEnvironment);
}

void WriteMachinePathValue(const StoredValue& value) {
  WritePathValue(HKEY_LOCAL_MACHINE, kMachineEnvironment, value);
}

StoredValue StringValue(DWORD type, const std::wstring& text) {
  StoredValue value;
  value.exists = true;
  value.type = type;
  value.data.assign(reinterpret_cast<const char*>(text.c_str()),
                    (text.size() + 1) * sizeof(wchar_t));
  return value;
}

std::wstring ProfileFolder() {
  wchar_t documents[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents),
            S_OK);
  return std::wstring(documents) + L"\\WindowsPowerShell";
}

std::wstring ProfileFile() { return ProfileFolder() + L"\\profile.ps1"; }

namespace {

// Only a key left with neither subkeys nor values: the parents the tests made.
void DeleteIfEmpty(HKEY root, const wchar_t* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  DWORD subKeys = 1;
  DWORD values = 1;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (subKeys == 0 && values == 0) RegDeleteKeyW(root, subKey);
}

bool KeyExists(HKEY root, const wchar_t* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

void RemovePowerShellKeys() {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    RegDeleteTreeW(root, L"SOFTWARE\\Microsoft\\PowerShell");
    RegDeleteTreeW(root, L"SOFTWARE\\Policies\\Microsoft\\Windows\\PowerShell");
    DeleteIfEmpty(root, L"SOFTWARE\\Policies\\Microsoft\\Windows");
    DeleteIfEmpty(root, L"SOFTWARE\\Policies\\Microsoft");
    EXPECT_FALSE(KeyExists(root, L"SOFTWARE\\Microsoft\\PowerShell"));
    EXPECT_FALSE(KeyExists(root, L"SOFTWARE\\Policies\\Microsoft\\Windows\\PowerShell"));
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\zelk-path.exe");
}

void InstallerTest::SetUp() {
  ResetBaseDir();
  RemovePowerShellKeys();
  savedUserPath_ = ReadUserPathValue();
  savedMachinePath_ = ReadMachinePathValue();
  wchar_t buffer[32767];
  const DWORD length = GetEnvironmentVariableW(L"Path", buffer, 32767);
  hadInheritedPath_ = length != 0;
  savedInheritedPath_.assign(buffer, length);
  SetInheritedPath(kMachinePath);
  GetCurrentDirectoryW(32767, buffer);
  savedCurrentDir_ = buffer;
  fs::create_directories(fs::path(kWorkDir));
  SetCurrentDirectoryW(kWorkDir);
  ResetUserState();
}

void InstallerTest::TearDown() {
  SetCurrentDirectoryW(savedCurrentDir_.c_str());
  std::error_code ignored;
  fs::remove_all(fs::path(kWorkDir), ignored);
  fs::remove_all(fs::path(ProfileFolder()), ignored);
  WriteUserPathValue(savedUserPath_);
  WriteMachinePathValue(savedMachinePath_);
  SetEnvironmentVariableW(L"Path", hadInheritedPath_ ? savedInheritedPath_.c_str() : nullptr);
  RemovePowerShellKeys();
}

void InstallerTest::ResetUserState() {
  std::error_code ignored;
  fs::remove_all(fs::path(ProfileFolder()), ignored);
  ASSERT_FALSE(fs::exists(fs::path(ProfileFolder())));
  WriteUserPathValue(StoredValue());
  ASSERT_FALSE(ReadUserPathValue().exists);
}

void InstallerTest::SetInheritedPath(const wchar_t* value) {
  SetEnvironmentVariableW(L"Path", value);
}

int InstallerTest::Run(const std::wstring& arguments, std::string& output) {
  return RunProgram(InBaseDir(L"zelk-path.exe") + arguments, "\n", output);
}

HANDLE HoldProfile(DWORD shareMode) {
  return CreateFileW(ProfileFile().c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

int InstallerTest::RunFrom(const ProfileStartingState& state, std::string& output) {
  ResetUserState();
  const std::wstring onPath = std::wstring(kMachinePath) + L";" + kBaseDir;
  SetInheritedPath(onPath.c_str());
  WriteMachinePathValue(StringValue(REG_EXPAND_SZ, onPath));
  if (state.exists) {
    fs::create_directories(fs::path(ProfileFolder()));
    WriteFileBytes(ProfileFile(), state.before);
  }
  HANDLE held = INVALID_HANDLE_VALUE;
  if (state.heldWithShare != kNotHeld) {
    held = HoldProfile(state.heldWithShare);
    EXPECT_NE(held, INVALID_HANDLE_VALUE) << state.state;
  }
  const int code = Run(L"", output);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  return code;
}

std::string InstallOutput(const std::string& pathLine, const std::string& profileLine,
                          Closing closing, const std::string& note) {
  std::string text =
      "\n=== Zelk-Path 安装 ===\n\n" + pathLine + profileLine + "\n========================\n";
  if (closing == Closing::kCompleted) {
    text +=
        "安装完成! 请重新打开终端。\n\n"
        "然后就可以使用:\n"
        "  zelk              列出所有程序\n"
        "  zelk <名称>        启动程序\n"
        "  zelk-plus <exe>   添加新程序\n";
  } else if (closing == Closing::kAlreadyInstalled) {
    text += "zelk 已安装，无需重复操作。\n";
  } else if (closing == Closing::kIncomplete) {
    text += "zelk 安装未完成，请查看上面的信息。\n";
  }
  return Crlf(text + note) + kClosingPrompt;
}

std::string FirstLine(const std::string& output) { return output.substr(0, output.find('\n') + 1); }

std::string CreatedLine() { return "已创建 PowerShell profile: " + ToUtf8(ProfileFile()) + "\n"; }

Immutable::Immutable(const std::wstring& path) : path_(UnixPathOf(path)) {
  set_ = !path_.empty() && RunUnixCommand({"chattr", "+i", path_}, kWorkDir) == 0;
}

Immutable::~Immutable() {
  if (set_) RunUnixCommand({"chattr", "-i", path_}, kWorkDir);
}

std::string AllowThroughControlledFolderAccess() {
  return "Windows 安全中心的“受控文件夹访问”会以错误 5 拒绝未受信任的程序写入文档文件夹: 请在 "
         "病毒和威胁防护 > 管理勒索软件防护 > 允许应用通过受控文件夹访问 中添加 " +
         ToUtf8(kBaseDir) + "\\zelk-path.exe，然后再运行一次。\n";
}

int RunWithFileLimit(const std::wstring& arguments, int blocks, std::string& output) {
  const std::string program = UnixPathOf(std::wstring(kBaseDir) + L"\\zelk-path.exe");
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring outPath = std::wstring(temp) + L"zelk-path-limited.txt";
  WriteFileBytes(outPath, "");
  const int code =
      RunUnixCommand({"/bin/sh", "-c",
                      "trap '' XFSZ; ulimit -f \"$2\"; exec wine \"$0\" $3 </dev/null >\"$1\" 2>&1",
                      program, UnixPathOf(outPath), std::to_string(blocks), ToUtf8(arguments)},
                     kWorkDir);
  output = ReadFileBytes(outPath);
  DeleteFileW(outPath.c_str());
  return code;
}
