/*
 * Expected text is put together in UTF-8 with bare \n and converted once at the end by Crlf, so it
 * can be compared with redirected output.
 */
#include "launcher_list.h"

#include <algorithm>

#include "e2e_support.h"
#include "utf8.h"

std::string LauncherList(const ProgramMap& map, const std::vector<int>& nameColumns) {
  int width = 0;
  for (int columns : nameColumns) width = std::max(width, columns);
  std::string text = "\n已注册 " + std::to_string(map.size()) + " 个程序:\n\n";
  if (map.empty()) text += "  用 zelk-plus <exe路径> 添加程序。\n";
  for (size_t i = 0; i < map.size(); ++i) {
    // With widths 4 and 9, the shorter name gets 9 - 4 + 2 = 7 blanks.
    text += "  " + ToUtf8(map[i].name) + std::string(width - nameColumns[i] + 2, ' ') +
            ToUtf8(map[i].path) + "\n";
  }
  return Crlf(text);
}

std::string LauncherList(const ProgramMap& map) {
  std::vector<int> nameColumns;
  nameColumns.reserve(map.size());
  for (const ProgramEntry& entry : map) nameColumns.push_back(static_cast<int>(entry.name.size()));
  return LauncherList(map, nameColumns);
}
