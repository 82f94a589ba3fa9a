#include "rebuild_aside.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "base_dir.h"
#include "held_file.h"
#include "launcher_image.h"
#include "launcher_record.h"
#include "manager_paths.h"
#include "whole_file.h"

namespace {

const wchar_t* const kLauncher = kLauncherFile;
// Aside copies are named zelk.exe.<number>.old.
const wchar_t kAsidePrefix[] = L"zelk.exe.";
const wchar_t kAsideSuffix[] = L".old";
const int kMostAsideCopies = 1000;

std::wstring AsidePath(int number) {
  return std::wstring(kBaseDir) + L"\\" + kAsidePrefix + std::to_wstring(number) + kAsideSuffix;
}

// Only names this file makes, whatever else the wildcard matches.
bool IsAsideName(const std::wstring& name) {
  const size_t prefix = wcslen(kAsidePrefix);
  const size_t suffix = wcslen(kAsideSuffix);
  if (name.size() <= prefix + suffix) return false;
  if (_wcsnicmp(name.c_str(), kAsidePrefix, prefix) != 0) return false;
  if (_wcsicmp(name.c_str() + name.size() - suffix, kAsideSuffix) != 0) return false;
  for (size_t i = prefix; i < name.size() - suffix; ++i) {
    if (!iswdigit(name[i])) return false;
  }
  return true;
}

// The aside copies in the base directory, as the folder lists them.
std::vector<WIN32_FIND_DATAW> AsideCopies() {
  std::vector<WIN32_FIND_DATAW> copies;
  const std::wstring pattern = std::wstring(kBaseDir) + L"\\" + kAsidePrefix + L"*" + kAsideSuffix;
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return copies;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsAsideName(found.cFileName)) {
      copies.push_back(found);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return copies;
}

}  // namespace

// The whole aside copy that the record names, which knows the entries the
// launcher was last built with; else the whole one most lately built. "" when
// none is whole: a copy that a killed link left is never put back.
std::wstring AsideCopyToPutBack() {
  std::wstring newestPath;
  FILETIME newest = {};
  for (const WIN32_FIND_DATAW& copy : AsideCopies()) {
    std::wstring path = std::wstring(kBaseDir) + L"\\" + copy.cFileName;
    std::string image;
    if (ReadWholeFile(path, image) != 0 || !IsWholeImage(image)) continue;
    if (IsRecordedImage(FileStamp(image))) return path;
    if (newestPath.empty() || CompareFileTime(&copy.ftLastWriteTime, &newest) > 0) {
      newestPath = path;
      newest = copy.ftLastWriteTime;
    }
  }
  return newestPath;
}

std::wstring MoveLauncherAside() {
  // Half a launcher is no launcher to keep.
  RemoveUnfinishedLauncher();
  // A run killed during its compile left the launcher only aside: that copy
  // is the one a failed rebuild puts back.
  const DWORD attributes = GetFileAttributesW(kLauncher);
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) {
    return AsideCopyToPutBack();
  }
  // A folder of the launcher's name is the user's: not moved, and no aside
  // copy stands in for it to be kept or deleted.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::wstring();
  }
  int attempt = 0;
  for (int number = 1; number <= kMostAsideCopies;) {
    std::wstring aside = AsidePath(number);
    if (MoveFileExW(kLauncher, aside.c_str(), 0)) return aside;
    const DWORD error = GetLastError();
    // Taken by a copy that is still running: try the next name.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      ++number;
    } else if (!WaitAfterHeldFile(kLauncher, error, attempt++)) {
      break;
    }
  }
  return std::wstring();
}

void PutLauncherBack(const std::wstring& aside) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(aside.c_str(), kLauncher, MOVEFILE_REPLACE_EXISTING)) return;
    if (!WaitAfterHeldFile(kLauncher, GetLastError(), attempt)) return;
  }
}

void RemoveOlderAsideCopies(const std::wstring& newest) {
  for (const WIN32_FIND_DATAW& copy : AsideCopies()) {
    const std::wstring path = std::wstring(kBaseDir) + L"\\" + copy.cFileName;
    if (_wcsicmp(path.c_str(), newest.c_str()) == 0) continue;
    // Delete refuses a read-only file; the launcher may have been one.
    if (copy.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      const DWORD writable = copy.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
      SetFileAttributesW(path.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    // Fails for a copy still running; the next good rebuild tries again.
    DeleteFileW(path.c_str());
  }
}

bool RemoveUnfinishedLauncher() {
  std::string head;
  unsigned long long size = 0;
  if (ReadFileHead(kLauncher, kImageHeadSize, head, size) != 0 || IsWholeImage(head, size)) {
    return false;
  }
  SetFileAttributesW(kLauncher, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(kLauncher) != 0;
}
