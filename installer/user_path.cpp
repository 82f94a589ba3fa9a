#include "user_path.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "path_membership.h"
#include "utf8.h"

namespace {

// Tries before giving up on a value that another program changes each time.
const int kStoreAttempts = 5;

enum class ReadResult { kFound, kMissing, kUnreadable };

// The value exactly as stored: no expansion, whatever its length.
ReadResult ReadStoredPath(HKEY key, std::wstring& value, DWORD& type) {
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return ReadResult::kMissing;
  std::vector<BYTE> data;
  // Another program may lengthen the value between the size query and the read.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    data.assign(size + sizeof(wchar_t), 0);
    DWORD got = static_cast<DWORD>(data.size());
    status = RegQueryValueExW(key, L"Path", nullptr, &type, data.data(), &got);
    if (status == ERROR_SUCCESS) {
      size = got;
      break;
    }
    if (status == ERROR_MORE_DATA) size = got;
  }
  if (status == ERROR_FILE_NOT_FOUND) return ReadResult::kMissing;
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return ReadResult::kUnreadable;
  }
  value.assign(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  // Windows stops at the first NUL: what follows it cannot be kept by extending.
  if (value.find(L'\0') != std::wstring::npos) return ReadResult::kUnreadable;
  return ReadResult::kFound;
}

// Windows reads at most 32,767 characters, the terminating NUL among them.
bool FitsEnvironmentVariable(size_t characters) { return characters < 32767; }

void BroadcastEnvironmentChange() {
  // A hung window is skipped and every other one gets at most five seconds.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
}

}  // namespace

std::wstring ExtendedPathValue(const std::wstring& stored, const std::wstring& directory,
                               bool expands) {
  if (PathListHas(stored, directory, expands)) return stored;
  std::wstring value = stored;
  if (!value.empty() && value.back() != L';') value += L';';
  if (directory.find(L';') != std::wstring::npos) return value + L"\"" + directory + L"\"";
  return value + directory;
}

std::wstring DefinedReference(const std::wstring& directory) {
  size_t open = directory.find(L'%');
  while (open != std::wstring::npos) {
    const size_t close = directory.find(L'%', open + 1);
    if (close == std::wstring::npos) break;
    const std::wstring name = directory.substr(open + 1, close - open - 1);
    if (!name.empty() && GetEnvironmentVariableW(name.c_str(), nullptr, 0) != 0) {
      return L"%" + name + L"%";
    }
    // An unset name stays as written, and its closing % may open the next one.
    open = close;
  }
  return std::wstring();
}

StoreResult StoreExtendedPath(HKEY environment, const std::wstring& directory,
                              std::wstring& reference, void (*beforeWrite)(HKEY)) {
  for (int attempt = 0; attempt < kStoreAttempts; ++attempt) {
    std::wstring stored;
    DWORD type = REG_EXPAND_SZ;
    const ReadResult read = ReadStoredPath(environment, stored, type);
    if (read == ReadResult::kUnreadable) return StoreResult::kUnreadable;
    if (read == ReadResult::kMissing) {
      stored.clear();
      type = REG_EXPAND_SZ;
    }
    const bool expands = type == REG_EXPAND_SZ;
    reference = expands ? DefinedReference(directory) : std::wstring();
    // The value type has no escape for %: the entry would name another folder.
    if (!reference.empty()) return StoreResult::kReference;
    const std::wstring value = ExtendedPathValue(stored, directory, expands);
    if (value != stored && !FitsEnvironmentVariable(value.size())) return StoreResult::kTooLong;
    if (beforeWrite) beforeWrite(environment);
    // The registry has no compare-and-write; this leaves only a moment.
    std::wstring again;
    DWORD againType = REG_EXPAND_SZ;
    if (ReadStoredPath(environment, again, againType) != read ||
        (read == ReadResult::kFound && (again != stored || againType != type))) {
      continue;
    }
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    if (RegSetValueExW(environment, L"Path", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       bytes) != ERROR_SUCCESS) {
      return StoreResult::kNotWritten;
    }
    return StoreResult::kWritten;
  }
  return StoreResult::kChanging;
}

PathResult AddToUserPath(const std::wstring& directory) {
  const std::string shown = ToUtf8(directory);
  if (PathListHas(ReadInheritedPath(), directory)) {
    printf("zelk 已在 PATH 中: %s\n", shown.c_str());
    return PathResult::kUnchanged;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS) {
    printf("无法打开注册表。\n");
    return PathResult::kFailed;
  }
  std::wstring reference;
  const StoreResult stored = StoreExtendedPath(key, directory, reference);
  RegCloseKey(key);
  switch (stored) {
    case StoreResult::kWritten:
      BroadcastEnvironmentChange();
      printf("已将 zelk 添加到用户 PATH: %s\n", shown.c_str());
      return PathResult::kAdded;
    case StoreResult::kUnreadable:
      printf("无法读取用户 PATH。\n");
      return PathResult::kFailed;
    case StoreResult::kReference:
      printf("错误: 目录名中含有环境变量 %s，写入 PATH 后会被展开成别的目录: %s\n",
             ToUtf8(reference).c_str(), shown.c_str());
      return PathResult::kRefused;
    case StoreResult::kTooLong:
      printf("错误: 加入后用户 PATH 会超过 Windows 允许的 32767 个字符，未作更改: %s\n",
             shown.c_str());
      return PathResult::kRefused;
    case StoreResult::kChanging:
    case StoreResult::kNotWritten:
      break;
  }
  printf("写入注册表失败。\n");
  return PathResult::kFailed;
}
