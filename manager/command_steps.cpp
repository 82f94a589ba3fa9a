#include "command_steps.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "fixed_values.h"
#include "launcher_record.h"
#include "launcher_repair.h"
#include "manager_paths.h"
#include "progress.h"
#include "rebuild.h"
#include "utf8.h"

namespace {

// A folder in the map's place has no length either, but is no map.
bool IsMapFileAbsentOrEmpty() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(kMapFile, GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeHigh == 0 &&
         data.nFileSizeLow == 0;
}

}  // namespace

void RepairFirst(const ProgramMap* map) {
  const std::string line = RepairLauncher(map);
  printf("%s", line.c_str());
}

bool ReadMapToUpdate(ProgramMap& map, bool& read) {
  read = LoadProgramMapForUpdate(kMapFile, map);
  return read || IsMapFileAbsentOrEmpty();
}

bool CompileStep() {
  ShowProgress(2, 3, "正在编译 zelk.exe ...");
  std::string reason;
  if (RebuildLauncher(reason)) {
    ShowProgress(3, 3, "zelk.exe 已重编");
    printf("\n%s", RecordFailureLine().c_str());
    return true;
  }
  printf("\n警告: zelk.exe 编译失败，请手动执行。\n%s", reason.c_str());
  printf("命令: g++ %s\n", ToUtf8(kCompileArguments).c_str());
  // As printed, the command runs only there and with that g++.
  printf("在文件夹 %s 中执行，g++ 为 %s\n", ToUtf8(ZELK_BASE_DIR_W).c_str(),
         ToUtf8(ZELK_GXX_W).c_str());
  return false;
}
