// zelk-plus: registers programs under short names for the zelk launcher.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "out_of_memory.h"
#include "run_lock.h"

namespace {

// Held while a command changes the map. Released only after the command has
// ended, however it ended, so that the next run never meets its step
// halfway, and before the closing pause, which may wait long.
void* g_runLock = nullptr;

void PrintUsage() {
  printf("\nZelk-Plus - zelk 启动器管理工具\n\n");
  printf("用法:\n");
  printf("  zelk-plus <exe路径>              添加 exe（自动命名）\n");
  printf("  zelk-plus <exe路径> --name <名>  添加 exe（自定义名称）\n");
  printf("  zelk-plus --list                 列出所有已注册程序\n");
  printf("  zelk-plus --remove <名称>        移除已注册程序\n");
  printf("  zelk-plus --rebuild              重新编译 zelk.exe\n");
  printf("  zelk-plus --help                 显示帮助\n\n");
  printf("示例:\n");
  printf("  zelk-plus D:\\tools\\myapp.exe\n");
  printf("  zelk-plus D:\\tools\\myapp.exe --name myapp\n");
}

int Dispatch(int argc, wchar_t** argv) {
  if (argc < 2) {
    PrintUsage();
    return kExitFailure;
  }
  const wchar_t* command = argv[1];
  if (wcscmp(command, L"--help") == 0 || wcscmp(command, L"-h") == 0) {
    PrintUsage();
    return kExitSuccess;
  }
  if (wcscmp(command, L"--list") == 0 || wcscmp(command, L"-l") == 0) return RunListCommand();
  // Adds, removes and rebuilds change the map or the launcher: one such run
  // at a time, and none without the lock.
  g_runLock = AcquireRunLock();
  if (!g_runLock) {
    printf("%s", RunLockRefusal(GetLastError()).c_str());
    return kExitFailure;
  }
  int code = kExitSuccess;
  if ((wcscmp(command, L"--remove") == 0 || wcscmp(command, L"-r") == 0) && argc >= 3) {
    code = RunRemoveCommand(argv[2]);
  } else if (wcscmp(command, L"--rebuild") == 0) {
    code = RunRebuildCommand();
  } else {
    code = RunAddCommand(command, std::vector<std::wstring>(argv + 2, argv + argc));
  }
  return code;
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
  ReleaseRunLock(g_runLock);
  g_runLock = nullptr;
  ClosingPause();
  RestoreConsole();
  return code;
}
