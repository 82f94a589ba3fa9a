#include "replace_file.h"

#include <windows.h>

#include <aclapi.h>

#include <cwchar>

#include "held_file.h"

namespace {

// Names to try for a temporary before giving up.
const int kTemporaryNames = 100;

// Reads a run of decimal digits at `text[i]`; false when there is none or it
// does not fit.
bool ReadNumber(const std::wstring& text, size_t& i, unsigned long long& value) {
  const size_t start = i;
  value = 0;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && i - start < 10) {
    value = value * 10 + static_cast<unsigned>(text[i] - L'0');
    ++i;
  }
  return i > start && (i == text.size() || text[i] < L'0' || text[i] > L'9');
}

// Whether `name` is `<target>.<process id>-<n>.tmp` for the file name
// `target`, and the process id it names.
bool IsTemporaryName(const std::wstring& name, const std::wstring& target, DWORD& process) {
  if (name.compare(0, target.size(), target) != 0 || name.size() <= target.size() ||
      name[target.size()] != L'.') {
    return false;
  }
  size_t i = target.size() + 1;
  unsigned long long id = 0;
  unsigned long long n = 0;
  if (!ReadNumber(name, i, id) || id > 0xFFFFFFFFull || i == name.size() || name[i] != L'-') {
    return false;
  }
  ++i;
  if (!ReadNumber(name, i, n) || name.compare(i, std::wstring::npos, L".tmp") != 0) return false;
  process = static_cast<DWORD>(id);
  return true;
}

// True only when the process is known to be gone: one that cannot be opened
// for lack of rights is taken as running.
bool ProcessHasEnded(DWORD id) {
  if (id == GetCurrentProcessId()) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// A new temporary beside `path`, passing over names that a file or a folder
// already has.
HANDLE CreateTemporary(const std::wstring& path, std::wstring& temp) {
  const std::wstring stem = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int n = 0; n < kTemporaryNames; ++n) {
    temp = stem + std::to_wstring(n) + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
      break;
    }
  }
  return INVALID_HANDLE_VALUE;
}

bool ReplaceWith(const std::wstring& temp, const std::wstring& path) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(temp.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (!WaitAfterHeldFile(path, error, attempt)) {
      SetLastError(error);
      return false;
    }
  }
}

// `bytes` in a new temporary beside `path`, flushed, its name in `temp`.
// This and ReplaceWithTemporary remove the temporary when they fail and
// leave the failing call's error as the last error.
bool WriteTemporaryBeside(const std::wstring& path, const std::string& bytes, std::wstring& temp) {
  RemoveStaleTemporaries(path);
  HANDLE file = CreateTemporary(path, temp);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned long error = ERROR_SUCCESS;
  const bool ok = WriteAllFlushed(file, bytes, error);
  CloseHandle(file);
  if (!ok) {
    DeleteFileW(temp.c_str());
    SetLastError(error);
  }
  return ok;
}

bool ReplaceWithTemporary(const std::wstring& temp, const std::wstring& path) {
  if (ReplaceWith(temp, path)) return true;
  const DWORD error = GetLastError();
  DeleteFileW(temp.c_str());
  SetLastError(error);
  return false;
}

// The path of the file that `file` is open on, links and junctions followed;
// "" when Windows cannot say.
std::wstring FinalPathOf(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file, &path[0], static_cast<DWORD>(path.size()), 0);
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

bool RewriteInPlace(HANDLE file, const std::string& bytes, unsigned long& error) {
  LARGE_INTEGER start = {};
  bool ok = SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
  if (!ok) error = GetLastError();
  ok = ok && WriteAllFlushed(file, bytes, error);
  if (ok && (!SetEndOfFile(file) || !FlushFileBuffers(file))) {
    error = GetLastError();
    ok = false;
  }
  CloseHandle(file);
  return ok;
}

// The owner's SID, copied, or empty when Windows will not say.
std::string OwnerOf(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::string sid;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) == ERROR_SUCCESS &&
      owner && IsValidSid(owner)) {
    sid.assign(static_cast<const char*>(owner), GetLengthSid(owner));
  }
  if (descriptor) LocalFree(descriptor);
  return sid;
}

// ReplaceFileW is said to keep the access entries, not the owner. Windows
// lets the owner back where it is this user, a group of the user's that may
// own files, or with the right to restore files; otherwise the file stays
// ours, with the same access entries.
void GiveBackOwner(const std::wstring& path, const std::string& owner) {
  if (owner.empty()) return;
  HANDLE file = CreateFileW(path.c_str(), READ_CONTROL | WRITE_OWNER,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string sid = owner;
  if (OwnerOf(file) != sid) {
    SetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid[0], nullptr, nullptr,
                    nullptr);
  }
  CloseHandle(file);
}

bool ReplaceKeepingTheFile(const std::wstring& temp, const std::wstring& target,
                           unsigned long& error) {
  for (int attempt = 0;; ++attempt) {
    if (ReplaceFileW(target.c_str(), temp.c_str(), nullptr, 0, nullptr, nullptr)) return true;
    error = GetLastError();
    // The target is gone and the new bytes are still under the temporary's name.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
      if (MoveFileExW(temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
      }
      return false;
    }
    // The old file lives on under a name Windows chose: the temporary is all
    // that is sure to hold the new bytes.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) return false;
    // Windows may name a hold on the old file so.
    const unsigned long held =
        error == ERROR_UNABLE_TO_REMOVE_REPLACED ? ERROR_SHARING_VIOLATION : error;
    if (!WaitAfterHeldFile(target, held, attempt)) {
      DeleteFileW(temp.c_str());
      return false;
    }
  }
}

}  // namespace

RewritePlan PlanRewrite(const std::wstring& path, const std::wstring& finalPath,
                        unsigned long links, unsigned long attributes) {
  RewritePlan plan;
  plan.inPlace = links > 1;
  plan.target = finalPath.empty() ? path : finalPath;
  // Read-only is refused before this; a temporary must stay writable until it is renamed.
  plan.attributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  return plan;
}

bool RewriteHeldFile(void* file, const std::wstring& path, const std::string& bytes,
                     unsigned long& error) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(file, &info)) {
    info.nNumberOfLinks = 1;
    info.dwFileAttributes = GetFileAttributesW(path.c_str());
    if (info.dwFileAttributes == INVALID_FILE_ATTRIBUTES) info.dwFileAttributes = 0;
  }
  const RewritePlan plan =
      PlanRewrite(path, FinalPathOf(file), info.nNumberOfLinks, info.dwFileAttributes);
  if (plan.inPlace) return RewriteInPlace(file, bytes, error);
  const std::string owner = OwnerOf(file);
  // Earlier versions left theirs beside the link itself.
  if (plan.target != path) RemoveStaleTemporaries(path);
  std::wstring temp;
  if (!WriteTemporaryBeside(plan.target, bytes, temp)) {
    error = GetLastError();
    CloseHandle(file);
    return false;
  }
  if (plan.attributes != 0) SetFileAttributesW(temp.c_str(), plan.attributes);
  // Windows replaces nothing that is open: the handle goes only once the new
  // bytes are on disk, which leaves another run a moment at most.
  CloseHandle(file);
  if (!ReplaceKeepingTheFile(temp, plan.target, error)) return false;
  GiveBackOwner(plan.target, owner);
  return true;
}

void RemoveStaleTemporaries(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
  const std::wstring target = path.substr(folder.size());
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L".*-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    DWORD process = 0;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        IsTemporaryName(found.cFileName, target, process) && ProcessHasEnded(process)) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool WriteAllFlushed(void* file, const std::string& bytes, unsigned long& error) {
  const DWORD size = static_cast<DWORD>(bytes.size());
  if (bytes.size() != size) {
    error = ERROR_FILE_TOO_LARGE;
    return false;
  }
  DWORD written = 0;
  if (!WriteFile(file, bytes.data(), size, &written, nullptr)) {
    error = GetLastError();
    return false;
  }
  if (written != size) {
    error = ERROR_DISK_FULL;
    return false;
  }
  if (!FlushFileBuffers(file)) {
    error = GetLastError();
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::wstring& path, const std::string& bytes) {
  std::wstring temp;
  return WriteTemporaryBeside(path, bytes, temp) && ReplaceWithTemporary(temp, path);
}
