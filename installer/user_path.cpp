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

// The value exactly as stored: no expansion, whatever its length. `status`
// receives the registry's answer.
ReadResult ReadStoredPath(HKEY key, std::wstring& value, DWORD& type, LONG& status) {
  DWORD size = 0;
  status = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &size);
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
  if (status != ERROR_SUCCESS) return ReadResult::kUnreadable;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    status = ERROR_INVALID_DATA;
    return ReadResult::kUnreadable;
  }
  status = ERROR_SUCCESS;
  value.assign(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  // Windows stops at the first NUL: what follows it cannot be kept by a write.
  if (value.find(L'\0') != std::wstring::npos) {
    status = ERROR_INVALID_DATA;
    return ReadResult::kUnreadable;
  }
  return ReadResult::kFound;
}

enum class WriteResult { kWritten, kChanged, kFailed };

// `value` written in `type` unless the value no longer reads as `stored`
// (found or missing as `read` says). The registry has no compare-and-write;
// this leaves only a moment.
WriteResult WriteIfUnchanged(HKEY environment, ReadResult read, const std::wstring& stored,
                             DWORD type, const std::wstring& value, LONG& error) {
  std::wstring again;
  DWORD againType = REG_EXPAND_SZ;
  LONG status = ERROR_SUCCESS;
  if (ReadStoredPath(environment, again, againType, status) != read ||
      (read == ReadResult::kFound && (again != stored || againType != type))) {
    return WriteResult::kChanged;
  }
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  error = RegSetValueExW(environment, L"Path", 0, type,
                         reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  return error == ERROR_SUCCESS ? WriteResult::kWritten : WriteResult::kFailed;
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
    LONG status = ERROR_SUCCESS;
    const ReadResult read = ReadStoredPath(environment, stored, type, status);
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
    const WriteResult written = WriteIfUnchanged(environment, read, stored, type, value, status);
    if (written == WriteResult::kChanged) continue;
    return written == WriteResult::kWritten ? StoreResult::kWritten : StoreResult::kNotWritten;
  }
  return StoreResult::kChanging;
}

std::wstring ReducedPathValue(const std::wstring& stored, const std::wstring& directory,
                              bool expands) {
  std::wstring value;
  bool first = true;
  for (const std::wstring& segment : PathSegments(stored)) {
    // A segment is one entry at most, so the list rule judges it alone.
    if (PathListHas(segment, directory, expands)) continue;
    if (!first) value += L';';
    value += segment;
    first = false;
  }
  return value;
}

ReduceResult StoreReducedPath(HKEY environment, const std::wstring& directory, LONG& error,
                              void (*beforeWrite)(HKEY)) {
  for (int attempt = 0; attempt < kStoreAttempts; ++attempt) {
    std::wstring stored;
    DWORD type = REG_EXPAND_SZ;
    const ReadResult read = ReadStoredPath(environment, stored, type, error);
    if (read == ReadResult::kMissing) return ReduceResult::kAbsent;
    if (read == ReadResult::kUnreadable) {
      return error == ERROR_INVALID_DATA ? ReduceResult::kNotString : ReduceResult::kUnreadable;
    }
    const std::wstring value = ReducedPathValue(stored, directory, type == REG_EXPAND_SZ);
    if (value == stored) return ReduceResult::kAbsent;
    if (beforeWrite) beforeWrite(environment);
    const WriteResult written = WriteIfUnchanged(environment, read, stored, type, value, error);
    if (written == WriteResult::kChanged) continue;
    return written == WriteResult::kWritten ? ReduceResult::kWritten : ReduceResult::kNotWritten;
  }
  return ReduceResult::kChanging;
}

bool StoredPathHas(HKEY environment, const std::wstring& directory) {
  std::wstring stored;
  DWORD type = REG_EXPAND_SZ;
  LONG status = ERROR_SUCCESS;
  if (ReadStoredPath(environment, stored, type, status) != ReadResult::kFound) return false;
  return PathListHas(stored, directory, type == REG_EXPAND_SZ);
}

bool StoredPathsHave(const std::wstring& directory) {
  const struct {
    HKEY root;
    const wchar_t* subKey;
  } kValues[] = {
      {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"},
      {HKEY_CURRENT_USER, L"Environment"},
  };
  for (const auto& value : kValues) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(value.root, value.subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
      continue;
    }
    const bool has = StoredPathHas(key, directory);
    RegCloseKey(key);
    if (has) return true;
  }
  return false;
}

PathResult AddToUserPath(const std::wstring& directory) {
  const std::string shown = ToUtf8(directory);
  if (StoredPathsHave(directory)) {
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

RemovalResult RemoveFromUserPath(const std::wstring& directory) {
  const std::string shown = ToUtf8(directory);
  HKEY key = nullptr;
  LONG error =
      RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  if (error == ERROR_FILE_NOT_FOUND) {
    printf("用户 PATH 中没有 zelk: %s\n", shown.c_str());
    return RemovalResult::kAbsent;
  }
  if (error != ERROR_SUCCESS) {
    printf("无法打开注册表 (错误 %ld)，用户 PATH 未作更改。\n", error);
    return RemovalResult::kFailed;
  }
  const ReduceResult reduced = StoreReducedPath(key, directory, error);
  RegCloseKey(key);
  switch (reduced) {
    case ReduceResult::kWritten:
      BroadcastEnvironmentChange();
      printf("已从用户 PATH 中移除 zelk: %s\n", shown.c_str());
      return RemovalResult::kRemoved;
    case ReduceResult::kAbsent:
      printf("用户 PATH 中没有 zelk: %s\n", shown.c_str());
      return RemovalResult::kAbsent;
    case ReduceResult::kUnreadable:
      printf("无法读取用户 PATH (错误 %ld)，未作更改。\n", error);
      break;
    case ReduceResult::kNotString:
      printf("用户 PATH 不是一个字符串值，未作更改。\n");
      break;
    case ReduceResult::kChanging:
      printf("用户 PATH 一直在被其他程序修改，未作更改。\n");
      break;
    case ReduceResult::kNotWritten:
      printf("写入注册表失败 (错误 %ld)，用户 PATH 未作更改。\n", error);
      break;
  }
  return RemovalResult::kFailed;
}
