#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "absolute_path.h"
#include "command_steps.h"
#include "commands.h"
#include "data_source.h"
#include "launcher_record.h"
#include "long_path.h"
#include "manager_paths.h"
#include "naming.h"
#include "program_map.h"
#include "progress.h"
#include "rebuild.h"
#include "utf8.h"

namespace {

// The last complete "--name x" or "-n x" pair wins; everything else is ignored.
std::wstring CustomName(const std::vector<std::wstring>& options) {
  std::wstring name;
  for (size_t i = 0; i < options.size(); ++i) {
    if ((options[i] == L"--name" || options[i] == L"-n") && i + 1 < options.size()) {
      name = options[i + 1];
      ++i;
    }
  }
  return name;
}

bool HasExeSuffix(const std::wstring& path) {
  return path.size() > 4 && _wcsicmp(path.c_str() + path.size() - 4, L".exe") == 0;
}

// Missing or zero-length is the state before the first registration. A
// folder in the map's place has no length either, but is no map.
bool MapFileIsAbsentOrEmpty() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(kMapFile, GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeHigh == 0 &&
         data.nFileSizeLow == 0;
}

// Why the add is refused, "" when its arguments pass; `path` is then the
// program's full path. Only looks: nothing is changed before the repair.
std::string RefusedArguments(const std::wstring& exePath, const std::wstring& customName,
                             std::wstring& path) {
  // Stored as UTF-8, such text would turn into another path or name (U+FFFD):
  // refused before anything else reads it.
  if (HasUnpairedSurrogate(exePath)) return "路径含有无效字符: " + ToUtf8(exePath) + "\n";
  if (HasUnpairedSurrogate(customName)) return "名称含有无效字符: " + ToUtf8(customName) + "\n";
  path = AbsolutePath(exePath);
  // A long path is checked in the form that reaches it whatever the
  // machine's long-path setting.
  const std::wstring checked = path.size() < 260 ? exePath : ExtendedLengthPath(path);
  const DWORD attributes = GetFileAttributesW(checked.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "文件不存在: " + ToUtf8(exePath) + "\n";
  // A folder named like a program cannot be started by the launcher.
  if (!HasExeSuffix(exePath) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return "非 .exe 文件: " + ToUtf8(exePath) + "\n";
  }
  return "";
}

// The entry that holds `path` already, or null.
const ProgramEntry* RegisteredEntry(const ProgramMap& map, const std::wstring& path) {
  for (const ProgramEntry& entry : map) {
    if (_wcsicmp(entry.path.c_str(), path.c_str()) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

int RunAddCommand(const std::wstring& exePath, const std::vector<std::wstring>& options) {
  const std::wstring customName = CustomName(options);
  std::wstring path;
  std::string refusal = RefusedArguments(exePath, customName, path);
  // One read of the map serves the naming and the update: the run lock keeps
  // it from changing in between, and a large map is not read twice. A map
  // whose entries cannot all be read whole is never rewritten.
  ProgramMap map;
  bool mapRead = false;
  if (refusal.empty()) {
    mapRead = LoadProgramMapForUpdate(kMapFile, map);
    if (!mapRead && !MapFileIsAbsentOrEmpty()) refusal = "无法读取 JSON。\n";
  }
  const ProgramEntry* registered = refusal.empty() ? RegisteredEntry(map, path) : nullptr;
  // A run ended before its rebuild may have left this registration unknown
  // to the launcher: a run that ends without a rebuild of its own has the
  // repair bring the launcher in step with the map.
  RepairFirst(registered ? &map : nullptr);
  if (!refusal.empty()) {
    printf("%s", refusal.c_str());
    return 1;
  }
  if (registered) {
    printf("该程序已注册为: %s\n", ToUtf8(registered->name).c_str());
    return 0;
  }
  const std::wstring name = MakeEntryNameIn(path, customName, mapRead ? &map : nullptr);
  map.push_back(ProgramEntry{name, path});
  const std::string nameText = ToUtf8(name);
  printf("添加: %s\n  -> %s\n\n", nameText.c_str(), ToUtf8(path).c_str());

  ShowProgress(0, 3, "正在开始...");
  if (!SaveProgramMap(kMapFile, map)) {
    printf("写入 JSON 失败。\n");
    return 1;
  }
  ShowProgress(1, 3, "JSON 已更新");
  Sleep(100);
  if (!WriteDataSource(kDataSourceFile, map)) {
    printf("写入 CPP 数据文件失败。\n");
    return 1;
  }
  ShowProgress(2, 3, "CPP 已生成");
  Sleep(100);
  ShowProgress(2, 3, "正在编译 zelk.exe ...");
  std::string reason;
  if (RebuildLauncher(reason)) {
    ShowProgress(3, 3, "zelk.exe 已重编");
    printf("\n%s", RecordFailureLine().c_str());
  } else {
    printf("\n警告: zelk.exe 编译失败，请手动执行。\n%s", reason.c_str());
    printf("命令: g++ %s\n", ToUtf8(kCompileArguments).c_str());
  }
  printf("\n现在可以用 zelk %s 启动!\n", nameText.c_str());
  return 0;
}
