#include "absolute_path.h"

#include <windows.h>

std::wstring AbsolutePath(const std::wstring& path) {
  if (path.empty()) return path;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  while (size != 0) {
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0) break;
    if (length < size) {
      full.resize(length);
      return full;
    }
    // Too small: the answer is the size needed, terminating NUL included.
    size = length;
  }
  return path;
}
