#include "path_membership.h"

#include <windows.h>

namespace {

std::wstring ExpandReferences(const std::wstring& entry) {
  if (entry.find(L'%') == std::wstring::npos) return entry;
  DWORD size = ExpandEnvironmentStringsW(entry.c_str(), nullptr, 0);
  // The answer may grow if the environment changes between the calls.
  while (size != 0) {
    std::wstring expanded(size, L'\0');
    const DWORD needed = ExpandEnvironmentStringsW(entry.c_str(), &expanded[0], size);
    if (needed == 0) break;
    if (needed <= size) {
      expanded.resize(needed - 1);
      return expanded;
    }
    size = needed;
  }
  return entry;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// An entry as the program search reads it.
std::wstring EntryDirectory(std::wstring entry) {
  if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') {
    entry = entry.substr(1, entry.size() - 2);
  }
  return WithoutTrailingBackslash(ExpandReferences(entry));
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool PathListHas(const std::wstring& pathList, const std::wstring& directory) {
  const std::wstring wanted = WithoutTrailingBackslash(directory);
  if (wanted.empty()) return false;
  size_t start = 0;
  while (start <= pathList.size()) {
    size_t end = pathList.find(L';', start);
    if (end == std::wstring::npos) end = pathList.size();
    const std::wstring entry = pathList.substr(start, end - start);
    if (!entry.empty() && SamePath(EntryDirectory(entry), wanted)) return true;
    start = end + 1;
  }
  return false;
}

std::wstring ReadInheritedPath() {
  DWORD size = GetEnvironmentVariableW(L"Path", nullptr, 0);
  while (size != 0) {
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"Path", &value[0], size);
    if (length == 0) break;
    if (length < size) {
      value.resize(length);
      return value;
    }
    size = length;
  }
  return std::wstring();
}
