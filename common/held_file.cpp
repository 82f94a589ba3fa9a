#include "held_file.h"

#include <windows.h>

namespace {

// About a second in all for a hold to end.
const int kHeldFileAttempts = 20;
const DWORD kHeldFileWaitMs = 50;

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool WaitAfterHeldFile(const std::wstring& path, unsigned long error, int attempt) {
  if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
  if (attempt + 1 >= kHeldFileAttempts || IsFolder(path)) return false;
  Sleep(kHeldFileWaitMs);
  return true;
}
