// Times MakeEntryName for the next "app" against a map of 10,000 entries that
// already holds app, app-2 ... app-9999: the worst case of the suffix search.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "naming.h"
#include "program_map.h"
#include "utf8.h"

int wmain() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring mapFile = std::wstring(temp) + L"naming_bench_map.json";

  ProgramMap map;
  map.push_back({L"app", L"C:\\apps\\app.exe"});
  for (int k = 2; k <= 9999; ++k) {
    map.push_back({L"app-" + std::to_wstring(k), L"C:\\apps\\app" + std::to_wstring(k) + L".exe"});
  }
  map.push_back({L"other", L"C:\\apps\\other.exe"});
  if (!SaveProgramMap(mapFile, map)) {
    fprintf(stderr, "cannot write %s\n", ToUtf8(mapFile).c_str());
    return 1;
  }

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> ms;
  std::wstring name;
  for (int run = 0; run < 21; ++run) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    name = MakeEntryName(L"C:\\tools\\app.exe", L"app", mapFile);
    QueryPerformanceCounter(&end);
    ms.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                 static_cast<double>(frequency.QuadPart));
  }
  DeleteFileW(mapFile.c_str());
  std::sort(ms.begin(), ms.end());
  fprintf(stderr, "map of %u entries, next app named %s\n", static_cast<unsigned>(map.size()),
          ToUtf8(name).c_str());
  fprintf(stderr,
          "MakeEntryName: median %.2f ms, min %.2f ms, max %.2f ms (21 runs, map read included)\n",
          ms[ms.size() / 2], ms.front(), ms.back());
  return name == L"app-10000" ? 0 : 1;
}
