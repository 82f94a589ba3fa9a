#include <cstdio>

#include "command_steps.h"
#include "commands.h"
#include "data_source.h"
#include "manager_paths.h"
#include "program_map.h"
#include "progress.h"

int RunRebuildCommand() {
  // Read whole, as for a change: a launcher built from a part of the map
  // would not know every registered program.
  ProgramMap map;
  bool mapRead = false;
  const bool readable = ReadMapToUpdate(map, mapRead);
  // The run rebuilds the launcher itself.
  RepairFirst(nullptr);
  if (!readable) {
    printf("无法读取 JSON。\n");
    return kExitFailure;
  }
  ShowProgress(1, 3, "JSON 已读取");
  if (!WriteDataSource(kDataSourceFile, map)) {
    printf("写入 CPP 数据文件失败。\n");
    return kExitFailure;
  }
  ShowProgress(2, 3, "CPP 已生成");
  if (!CompileStep()) return kExitLauncherNotRebuilt;
  printf("\n已重新编译 zelk.exe，共 %zu 个程序。\n", map.size());
  return kExitSuccess;
}
