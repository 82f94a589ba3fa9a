#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "commands.h"
#include "data_source.h"
#include "launcher_repair.h"
#include "manager_paths.h"
#include "program_map.h"
#include "progress.h"
#include "rebuild.h"
#include "utf8.h"

int RunRemoveCommand(const std::wstring& target) {
  // A map whose entries cannot all be read whole is never rewritten.
  ProgramMap map;
  if (!LoadProgramMapForUpdate(kMapFile, map)) {
    printf("%s无法读取 JSON。\n", RepairLauncher(nullptr).c_str());
    return 1;
  }
  ProgramMap kept;
  for (const ProgramEntry& entry : map) {
    if (_wcsicmp(entry.name.c_str(), target.c_str()) != 0) kept.push_back(entry);
  }
  if (kept.size() == map.size()) {
    // A run ended before its rebuild left the launcher knowing a name that
    // is gone: the repair brings it in step.
    printf("%s未找到: %s\n", RepairLauncher(&map).c_str(), ToUtf8(target).c_str());
    return 1;
  }
  printf("%s", RepairLauncher(nullptr).c_str());
  if (!SaveProgramMap(kMapFile, kept)) {
    printf("写入 JSON 失败。\n");
    return 1;
  }
  if (!WriteDataSource(kDataSourceFile, kept)) {
    printf("写入 CPP 数据文件失败。\n");
    return 1;
  }
  ShowProgress(3, 3, "正在移除...");
  Sleep(300);
  std::string reason;
  if (RebuildLauncher(reason)) {
    ShowProgress(2, 3, "JSON 已更新");
    Sleep(200);
    ShowProgress(1, 3, "CPP 已更新");
    Sleep(200);
    ShowProgress(0, 3, "zelk.exe 已重编");
    printf("\n\n已移除: %s\n", ToUtf8(target).c_str());
  } else {
    printf("\n警告: zelk.exe 重新编译失败。\n%s", reason.c_str());
  }
  return 0;
}
