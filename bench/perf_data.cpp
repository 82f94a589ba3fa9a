// Writes what bench/perf.sh measures with, through the manager's own writers
// so the bytes are the product's: the launcher data sources for the rebuild
// (0, 100, 1,000 and 10,000 entries), the tables of the launcher timings (1
// and 10,000 entries, the program to start last, where the lookup ends), and
// map files of 10 and 10,000 entries for the add; and, in compile.txt, the
// compiler's arguments as RebuildLauncher gives them, for the benches that
// compile the launcher themselves. All under D:\perf.
#include <windows.h>

#include <cstdio>
#include <string>

#include "data_source.h"
#include "program_map.h"
#include "rebuild.h"
#include "replace_file.h"
#include "utf8.h"

namespace {

const wchar_t kFolder[] = L"D:\\perf";
const wchar_t kTrivialName[] = L"trivial";
const wchar_t kTrivialPath[] = L"D:\\perf\\launch\\trivial.exe";

// Names as the naming forms them, paths as users have them, some in Chinese.
ProgramMap MakeMap(int entries) {
  ProgramMap map;
  for (int k = 0; k < entries; ++k) {
    const std::wstring number = std::to_wstring(k);
    if (k % 2 == 0) {
      map.push_back({L"app-" + number, L"C:\\Program Files\\Apps " + number + L"\\app.exe"});
    } else {
      map.push_back({L"工具-" + number, L"D:\\工具箱\\编辑器 " + number + L"\\工具.exe"});
    }
  }
  return map;
}

bool Write(const std::wstring& path, const ProgramMap& map, bool asMap) {
  const bool written = asMap ? SaveProgramMap(path, map) : WriteDataSource(path, map);
  if (!written) printf("cannot write %ls\n", path.c_str());
  return written;
}

}  // namespace

int wmain() {
  const std::wstring folder = kFolder;
  for (const wchar_t* sub : {L"", L"\\rebuild", L"\\launch", L"\\maps"}) {
    CreateDirectoryW((folder + sub).c_str(), nullptr);
  }
  bool ok = true;
  for (int entries : {0, 100, 1000, 10000}) {
    ok = Write(folder + L"\\rebuild\\data-" + std::to_wstring(entries) + L".cpp", MakeMap(entries),
               false) &&
         ok;
  }
  for (int entries : {1, 10000}) {
    ProgramMap map = MakeMap(entries - 1);
    map.push_back({kTrivialName, kTrivialPath});
    ok = Write(folder + L"\\launch\\data-" + std::to_wstring(entries) + L".cpp", map, false) && ok;
  }
  for (int entries : {10, 10000}) {
    ok = Write(folder + L"\\maps\\map-" + std::to_wstring(entries) + L".json", MakeMap(entries),
               true) &&
         ok;
  }
  if (!WriteFileReplacing(folder + L"\\compile.txt", ToUtf8(kCompileArguments) + "\n")) {
    printf("cannot write %ls\\compile.txt\n", folder.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
