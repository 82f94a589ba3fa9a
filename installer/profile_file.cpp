#include "profile_file.h"

#include <windows.h>

#include <shlobj.h>

#include "held_file.h"
#include "profile_encoding.h"
#include "replace_file.h"
#include "utf8.h"
#include "whole_file.h"

namespace {

bool CutBack(HANDLE file, const LARGE_INTEGER& size) {
  return SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

}  // namespace

bool GetProfilePath(std::wstring& path) {
  wchar_t documents[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) != S_OK) {
    return false;
  }
  path = std::wstring(documents) + L"\\WindowsPowerShell\\profile.ps1";
  return true;
}

std::wstring HostProfilePath(const std::wstring& profilePath) {
  return profilePath.substr(0, profilePath.rfind(L'\\') + 1) + L"Microsoft.PowerShell_profile.ps1";
}

std::wstring ReadProfileText(const std::wstring& path, unsigned ansiCodePage) {
  std::string bytes;
  unsigned long error = ERROR_SUCCESS;
  if (ReadProfileFile(path, bytes, error) != ReadResult::kRead) return std::wstring();
  return DecodeProfile(bytes, ansiCodePage);
}

bool IsMissingFile(unsigned long error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

ReadResult ReadProfileFile(const std::wstring& path, std::string& bytes, unsigned long& error) {
  error = ReadWholeFile(path, bytes, ReadSharing::kReadersOnly);
  if (error == ERROR_SUCCESS) return ReadResult::kRead;
  return IsMissingFile(error) ? ReadResult::kMissing : ReadResult::kUnreadable;
}

void* OpenProfileForAppend(const std::wstring& path, unsigned long disposition,
                           unsigned long& error) {
  for (int attempt = 0;; ++attempt) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    error = GetLastError();
    if (!WaitAfterHeldFile(path, error, attempt)) return INVALID_HANDLE_VALUE;
  }
}

bool AppendToProfileAndClose(void* file, const std::wstring& path, size_t size,
                             const std::string& bytes, bool created, unsigned long& error) {
  LARGE_INTEGER end = {};
  end.QuadPart = static_cast<LONGLONG>(size);
  bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
  if (!ok) error = GetLastError();
  ok = ok && WriteAllFlushed(file, bytes, error);
  const bool cut = ok || CutBack(file, end);
  CloseHandle(file);
  if (!cut) {
    // Some file systems take the cut only through a handle of its own.
    HANDLE again = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (again != INVALID_HANDLE_VALUE) {
      CutBack(again, end);
      CloseHandle(again);
    }
  }
  if (!ok && created) DeleteFileW(path.c_str());
  return ok;
}

std::wstring ThisProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return L"zelk-path.exe";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ProfileWriteFailure(bool exists, unsigned long error, const std::wstring& program) {
  std::string text = std::string(exists ? "无法写入" : "无法创建") + " PowerShell profile (错误 " +
                     std::to_string(error) + ")。\n";
  // Controlled Folder Access answers an untrusted program's write with 5,
  // and says so only in a notification that names no remedy.
  if (error == ERROR_ACCESS_DENIED) {
    text +=
        "Windows 安全中心的“受控文件夹访问”会以错误 5 拒绝未受信任的程序写入文档文件夹: 请在 "
        "病毒和威胁防护 > 管理勒索软件防护 > 允许应用通过受控文件夹访问 中添加 " +
        ToUtf8(program) + "，然后再运行一次。\n";
  }
  return text;
}

bool IsReadOnlyFile(const std::wstring& path) {
  // GetFileAttributesW would answer for a symbolic link itself.
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool readOnly =
      GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  CloseHandle(file);
  return readOnly;
}

std::string ReadOnlyProfileFailure(const std::wstring& path) {
  return "无法写入 PowerShell profile (错误 5)。\n"
         "PowerShell profile 是只读文件: 请先去掉它的只读属性 (attrib -r \"" +
         ToUtf8(path) + "\")，然后再运行一次。\n";
}

std::string ProfileRefusal(const std::wstring& path, bool exists, unsigned long error) {
  if (exists && error == ERROR_ACCESS_DENIED && IsReadOnlyFile(path)) {
    return ReadOnlyProfileFailure(path);
  }
  return ProfileWriteFailure(exists, error, ThisProgramPath());
}
