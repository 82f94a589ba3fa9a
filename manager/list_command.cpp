#include <cstdio>
#include <string>

#include "commands.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

int RunListCommand() {
  ProgramMap map;
  if (!LoadProgramMap(kMapFile, map)) {
    printf("无法读取 %s\n", ToUtf8(kMapFile).c_str());
    return kExitFailure;
  }
  // One conversion and one write for the whole list: a large map prints
  // nearly as fast as a small one. Fields hold no NUL, and ASCII lies
  // between any two of them, so this converts each as ToUtf8 alone would.
  size_t size = 0;
  for (const ProgramEntry& entry : map) size += entry.name.size() + entry.path.size() + 11;
  std::wstring list;
  list.reserve(size);
  for (const ProgramEntry& entry : map) {
    list += L"  ";
    list += entry.name;
    list += L"\n    -> ";
    list += entry.path;
    list += L'\n';
  }
  const std::string text = "\n已注册 " + std::to_string(map.size()) + " 个程序:\n\n" + ToUtf8(list);
  fwrite(text.data(), 1, text.size(), stdout);
  return kExitSuccess;
}
