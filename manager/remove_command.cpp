#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "command_steps.h"
#include "commands.h"
#include "data_source.h"
#include "launcher_record.h"
#include "manager_paths.h"
#include "program_map.h"
#include "progress.h"
#include "rebuild.h"
#include "utf8.h"

int RunRemoveCommand(const std::wstring& target) {
  // A map whose entries cannot all be read whole is never rewritten.
  ProgramMap map;
  const bool mapRead = LoadProgramMapForUpdate(kMapFile, map);
  ProgramMap kept;
  for (const ProgramEntry& entry : map) {
    if (_wcsicmp(entry.name.c_str(), target.c_str()) != 0) kept.push_back(entry);
  }
  const bool found = kept.size() != map.size();
  // A run ended before its rebuild may have left the launcher knowing a name
  // that is gone: a run that ends without a rebuild of its own has the
  // repair bring the launcher in step with the map.
  RepairFirst(mapRead && !found ? &map : nullptr);
  if (!mapRead) {
    printf("无法读取 JSON。\n");
    return kExitFailure;
  }
  if (!found) {
    printf("未找到: %s\n", ToUtf8(target).c_str());
    return kExitFailure;
  }
  if (!SaveProgramMap(kMapFile, kept)) {
    printf("写入 JSON 失败。\n");
    return kExitFailure;
  }
  if (!WriteDataSource(kDataSourceFile, kept)) {
    printf("写入 CPP 数据文件失败。\n");
    return kExitFailure;
  }
  ShowProgress(3, 3, "正在移除...");
  Sleep(300);
  std::string reason;
  if (!RebuildLauncher(reason)) {
    // Gone from the map; the launcher built before still starts it.
    printf("\n警告: zelk.exe 重新编译失败。\n%s", reason.c_str());
    printf(
        "\n%s 已移除，但 zelk.exe 没有重新编译，还不知道这次移除: 解决上面的问题后运行 "
        "zelk-plus --rebuild。\n",
        ToUtf8(target).c_str());
    return kExitLauncherNotRebuilt;
  }
  ShowProgress(2, 3, "JSON 已更新");
  Sleep(200);
  ShowProgress(1, 3, "CPP 已更新");
  Sleep(200);
  ShowProgress(0, 3, "zelk.exe 已重编");
  printf("\n%s\n已移除: %s\n", RecordFailureLine().c_str(), ToUtf8(target).c_str());
  return kExitSuccess;
}
