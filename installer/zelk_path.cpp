// zelk-path: puts a directory on the user's Path and the zelk commands into
// the PowerShell profile, reports whether both are in place, or takes them
// out again.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include "base_dir.h"
#include "console.h"
#include "execution_policy.h"
#include "exit_status.h"
#include "install_flow.h"
#include "out_of_memory.h"
#include "profile_status.h"
#include "uninstall_flow.h"
#include "user_path.h"
#include "utf8.h"

namespace {

int PrintUsage() {
  printf("\nZelk-Path - 一键将 zelk 加入系统 PATH\n\n");
  printf("用法:\n");
  printf("  zelk-path              添加默认目录到 PATH\n");
  printf("  zelk-path <目录>       添加指定目录到 PATH\n");
  printf("  zelk-path --check      检查当前 PATH 状态\n");
  printf("  zelk-path --uninstall  从 PATH 和 profile 中移除 zelk\n\n");
  printf("默认目录: %s\n", ToUtf8(kBaseDir).c_str());
  return kExitSuccess;
}

// Reads only: the stored Path values that new terminals get, whether the
// profile gives PowerShell zelk and whether PowerShell would run it.
int RunStatusReport() {
  const bool onPath = StoredPathsHave(kBaseDir);
  printf("zelk 目录在 PATH 中: %s\n", onPath ? "是" : "否");
  printf("PowerShell profile: %s\n", IsProfileConfigured() ? "已配置" : "未配置");
  PrintExecutionPolicyNote();
  return kExitSuccess;
}

int Dispatch(int argc, wchar_t** argv) {
  if (argc < 2) return RunInstallation(kBaseDir);
  const wchar_t* first = argv[1];
  if (wcscmp(first, L"--help") == 0 || wcscmp(first, L"-h") == 0) return PrintUsage();
  if (wcscmp(first, L"--check") == 0) return RunStatusReport();
  if (wcscmp(first, L"--uninstall") == 0) return RunUninstallation();
  return RunInstallation(first);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetUpConsole();
  int code = kExitFailure;
  try {
    code = Dispatch(argc, argv);
  } catch (const std::bad_alloc&) {
    code = StopForLackOfMemory();
  }
  ClosingPause();
  RestoreConsole();
  return code;
}
