#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "absolute_path.h"
#include "command_steps.h"
#include "commands.h"
#include "data_source.h"
#include "long_path.h"
#include "manager_paths.h"
#include "naming.h"
#include "program_map.h"
#include "progress.h"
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

// The map and the data source written, the bar at 2/3; false after the
// message of the write that failed.
bool WriteMapAndDataSource(const ProgramMap& map) {
  ShowProgress(0, 3, "正在开始...");
  if (!SaveProgramMap(kMapFile, map)) {
    printf("写入 JSON 失败。\n");
    return false;
  }
  ShowProgress(1, 3, "JSON 已更新");
  Sleep(100);
  if (!WriteDataSource(kDataSourceFile, map)) {
    printf("写入 CPP 数据文件失败。\n");
    return false;
  }
  ShowProgress(2, 3, "CPP 已生成");
  Sleep(100);
  return true;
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
  if (refusal.empty() && !ReadMapToUpdate(map, mapRead)) refusal = "无法读取 JSON。\n";
  const ProgramEntry* registered = refusal.empty() ? RegisteredEntry(map, path) : nullptr;
  // A run ended before its rebuild may have left this registration unknown
  // to the launcher: a run that ends without a rebuild of its own has the
  // repair bring the launcher in step with the map.
  RepairFirst(registered ? &map : nullptr);
  if (!refusal.empty()) {
    printf("%s", refusal.c_str());
    return kExitFailure;
  }
  if (registered) {
    printf("该程序已注册为: %s\n", ToUtf8(registered->name).c_str());
    return kExitSuccess;
  }
  const std::wstring name = MakeEntryNameIn(path, customName, mapRead ? &map : nullptr);
  map.push_back(ProgramEntry{name, path});
  const std::string nameText = ToUtf8(name);
  printf("添加: %s\n  -> %s\n\n", nameText.c_str(), ToUtf8(path).c_str());
  if (!WriteMapAndDataSource(map)) return kExitFailure;
  // Registered either way; only a rebuilt launcher starts it.
  if (!CompileStep()) {
    printf(
        "\n%s 已注册，但 zelk.exe 没有重新编译: 解决上面的问题后运行 zelk-plus --rebuild，"
        "即可用 zelk %s 启动。\n",
        nameText.c_str(), nameText.c_str());
    return kExitLauncherNotRebuilt;
  }
  printf("\n现在可以用 zelk %s 启动!\n", nameText.c_str());
  return kExitSuccess;
}
