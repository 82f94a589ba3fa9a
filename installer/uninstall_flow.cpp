#include "uninstall_flow.h"

#include <cstdio>

#include "base_dir.h"
#include "exit_status.h"
#include "profile_removal.h"
#include "user_path.h"
#include "utf8.h"

RemovalClosing ChooseRemovalClosing(RemovalResult path, RemovalResult profile) {
  // What is left would still run: never call that removed.
  if (path == RemovalResult::kFailed || profile == RemovalResult::kFailed) {
    return RemovalClosing::kIncomplete;
  }
  if (path == RemovalResult::kRemoved || profile == RemovalResult::kRemoved) {
    return RemovalClosing::kRemoved;
  }
  return RemovalClosing::kNothing;
}

int RunUninstallation() {
  printf("\n=== Zelk-Path 卸载 ===\n\n");
  const RemovalResult path = RemoveFromUserPath(kBaseDir);
  const RemovalResult profile = RemoveProfileLines();
  printf("\n========================\n");
  const RemovalClosing closing = ChooseRemovalClosing(path, profile);
  if (closing == RemovalClosing::kRemoved) {
    printf("已移除 zelk 的 PATH 和 profile 设置。请重新打开终端。\n");
  } else if (closing == RemovalClosing::kNothing) {
    printf("没有需要移除的 zelk 设置。\n");
  } else {
    printf("zelk 卸载未完成，请查看上面的信息。\n");
  }
  // Deleting the folder would take the user's registrations with it.
  printf("程序目录未删除 (其中有 zelk 的程序和 exe-map.json)，如不再需要请手动删除: %s\n",
         ToUtf8(kBaseDir).c_str());
  return closing == RemovalClosing::kIncomplete ? kExitFailure : kExitSuccess;
}
