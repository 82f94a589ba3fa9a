#include "replace_file.h"

#include <windows.h>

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

}  // namespace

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

bool WriteFileReplacing(const std::wstring& path, const std::string& bytes) {
  std::wstring temp;
  return WriteTemporaryBeside(path, bytes, temp) && ReplaceWithTemporary(temp, path);
}
