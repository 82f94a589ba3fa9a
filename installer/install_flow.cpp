#include "install_flow.h"

#include <windows.h>

#include <cstdio>

#include "absolute_path.h"
#include "execution_policy.h"
#include "exit_status.h"
#include "utf8.h"

namespace {

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

ClosingText ChooseClosing(PathResult path, ProfileResult profile) {
  if (path == PathResult::kAdded || profile == ProfileResult::kWritten) {
    return ClosingText::kCompleted;
  }
  if (path == PathResult::kFailed || profile == ProfileResult::kFailed ||
      profile == ProfileResult::kNotWritten) {
    return ClosingText::kIncomplete;
  }
  if (profile == ProfileResult::kNotCreated) return ClosingText::kNone;
  return ClosingText::kAlreadyInstalled;
}

int RunInstallation(const std::wstring& target) {
  printf("\n=== Zelk-Path 安装 ===\n\n");
  // A relative entry on Path would follow whatever folder the user stands in.
  const std::wstring directory = AbsolutePath(target);
  if (!IsDirectory(directory)) {
    printf("错误: 目录不存在: %s\n", ToUtf8(directory).c_str());
    return kExitFailure;
  }
  const PathResult path = AddToUserPath(directory);
  if (path == PathResult::kRefused) return kExitFailure;
  const bool scriptsBlocked = !MachineExecutionPolicyNote(false).empty();
  const ProfileResult profile = AddProfileAliases(scriptsBlocked);
  printf("\n========================\n");
  const ClosingText closing = ChooseClosing(path, profile);
  if (closing == ClosingText::kCompleted) {
    printf("安装完成! 请重新打开终端。\n\n");
    printf("然后就可以使用:\n");
    printf("  zelk              列出所有程序\n");
    printf("  zelk <名称>        启动程序\n");
    printf("  zelk-plus <exe>   添加新程序\n");
  } else if (closing == ClosingText::kAlreadyInstalled) {
    printf("zelk 已安装，无需重复操作。\n");
  } else if (closing == ClosingText::kIncomplete) {
    printf("zelk 安装未完成，请查看上面的信息。\n");
  }
  printf("%s", MachineExecutionPolicyNote(profile == ProfileResult::kNotCreated).c_str());
  return kExitSuccess;
}
