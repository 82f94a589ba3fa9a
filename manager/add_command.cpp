#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "commands.h"
#include "utf8.h"

int RunAddCommand(const std::wstring& exePath, const std::vector<std::wstring>& options) {
  (void)options;
  if (GetFileAttributesW(exePath.c_str()) == INVALID_FILE_ATTRIBUTES) {
    printf("文件不存在: %s\n", ToUtf8(exePath).c_str());
    return 1;
  }
  if (exePath.size() <= 4 || _wcsicmp(exePath.c_str() + exePath.size() - 4, L".exe") != 0) {
    printf("非 .exe 文件: %s\n", ToUtf8(exePath).c_str());
    return 1;
  }
  // Registration itself arrives with the add command.
  return 1;
}
