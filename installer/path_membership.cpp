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

// A root keeps its backslash: `D:\` is the drive's root, `D:` its current folder.
std::wstring WithoutTrailingBackslash(std::wstring path) {
  if (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':') path.pop_back();
  return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A drive and its root, or a UNC or device path: not relative to any
// current folder.
bool IsFullPath(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// `\\?\D:\x` is D:\x and `\\?\UNC\server\share` is \\server\share.
std::wstring WithoutVerbatimPrefix(const std::wstring& path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

std::wstring NormalisedFullPath(const std::wstring& path) {
  const std::wstring plain = WithoutVerbatimPrefix(path);
  DWORD size = GetFullPathNameW(plain.c_str(), 0, nullptr, nullptr);
  while (size != 0) {
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(plain.c_str(), size, &full[0], nullptr);
    if (length == 0) break;
    if (length < size) {
      full.resize(length);
      while (full.size() > 1 && full.back() == L'\\' && full[full.size() - 2] != L':') {
        full.pop_back();
      }
      return full;
    }
    size = length;
  }
  return WithoutTrailingBackslash(plain);
}

// The folder itself: which volume, which file on it.
struct Identity {
  bool known = false;
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

Identity IdentityOf(const std::wstring& path) {
  Identity identity;
  HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return identity;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (GetFileInformationByHandle(handle, &info)) {
    identity.known = true;
    identity.volume = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
  }
  CloseHandle(handle);
  return identity;
}

// The directory looked for, worked out once for every entry.
struct Wanted {
  std::wstring text;
  bool full = false;
  Identity identity;
  std::wstring normalised;
};

bool NamesDirectory(const std::wstring& entry, const Wanted& wanted) {
  if (SamePath(WithoutTrailingBackslash(entry), wanted.text)) return true;
  // What does not exist, or follows a current folder, counts by its text only.
  if (!wanted.full || !IsFullPath(entry)) return false;
  if (GetFileAttributesW(entry.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  if (wanted.identity.known) {
    const Identity identity = IdentityOf(entry);
    if (identity.known) {
      return identity.volume == wanted.identity.volume &&
             identity.indexHigh == wanted.identity.indexHigh &&
             identity.indexLow == wanted.identity.indexLow;
    }
  }
  return SamePath(NormalisedFullPath(entry), wanted.normalised);
}

}  // namespace

std::vector<std::wstring> PathSegments(const std::wstring& pathList) {
  std::vector<std::wstring> segments;
  std::wstring segment;
  bool quoted = false;
  for (size_t i = 0; i <= pathList.size(); ++i) {
    const wchar_t c = i < pathList.size() ? pathList[i] : L';';
    if (c == L';' && (!quoted || i == pathList.size())) {
      segments.push_back(segment);
      segment.clear();
      quoted = false;
      continue;
    }
    if (c == L'"') quoted = !quoted;
    segment += c;
  }
  return segments;
}

std::vector<std::wstring> PathEntries(const std::wstring& pathList) {
  std::vector<std::wstring> entries;
  for (const std::wstring& segment : PathSegments(pathList)) {
    std::wstring entry;
    for (wchar_t c : segment) {
      if (c != L'"') entry += c;
    }
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

bool PathListHas(const std::wstring& pathList, const std::wstring& directory, bool expands) {
  Wanted wanted;
  wanted.text = WithoutTrailingBackslash(directory);
  if (wanted.text.empty()) return false;
  wanted.full = IsFullPath(directory);
  if (wanted.full && GetFileAttributesW(directory.c_str()) != INVALID_FILE_ATTRIBUTES) {
    wanted.identity = IdentityOf(directory);
    wanted.normalised = NormalisedFullPath(directory);
  } else {
    wanted.full = false;
  }
  for (const std::wstring& entry : PathEntries(pathList)) {
    if (NamesDirectory(expands ? ExpandReferences(entry) : entry, wanted)) return true;
  }
  return false;
}
