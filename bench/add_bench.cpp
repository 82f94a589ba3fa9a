// Times the add command against maps of 10, 1,000 and 10,000 entries and
// splits each run into the fixed waits, the compile and the rest (naming,
// reading, both writes and the output). Built by bench/add.sh with the
// linker wrapping RebuildLauncher, so the compile is timed inside the real
// command without touching its code.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "commands.h"
#include "manager_paths.h"
#include "program_map.h"
#include "rebuild.h"

namespace {

const wchar_t kNewProgram[] = L"D:\\bench\\new.exe";
double g_compileMs = 0;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

// The names the linker's --wrap gives the real function and its stand-in:
// RebuildLauncher(std::string&), which the add command calls.
extern "C" bool
__real__Z15RebuildLauncherRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(  // NOLINT(bugprone-reserved-identifier)
    std::string& reason);

extern "C" bool
__wrap__Z15RebuildLauncherRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(  // NOLINT(bugprone-reserved-identifier)
    std::string& reason) {
  const double start = NowMs();
  const bool built =
      __real__Z15RebuildLauncherRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(reason);
  g_compileMs = NowMs() - start;
  return built;
}

int wmain() {
  CreateDirectoryW(L"D:\\bench", nullptr);
  HANDLE program = CreateFileW(kNewProgram, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(program);

  // What the two waits of 100 ms really take here.
  std::vector<double> sleeps;
  for (int i = 0; i < 5; ++i) {
    const double start = NowMs();
    Sleep(100);
    sleeps.push_back(NowMs() - start);
  }
  const double waitsMs = 2 * Median(sleeps);

  fprintf(stderr, "%8s %10s %10s %10s %10s %10s\n", "entries", "total ms", "waits ms", "compile",
          "rest ms", "rest max");
  bool fast = true;
  bool built = true;
  for (int entries : {10, 1000, 10000}) {
    ProgramMap map;
    for (int k = 0; k < entries; ++k) {
      map.push_back({L"app-" + std::to_wstring(k),
                     L"C:\\Program Files\\apps\\app-" + std::to_wstring(k) + L".exe"});
    }
    std::vector<double> totals, compiles, rests;
    for (int run = 0; run < 5; ++run) {
      if (!SaveProgramMap(kMapFile, map)) {
        fprintf(stderr, "cannot write the map\n");
        return 1;
      }
      g_compileMs = 0;
      const double start = NowMs();
      const int code = RunAddCommand(kNewProgram, {});
      const double total = NowMs() - start;
      fflush(stdout);
      built = built && code == 0 && g_compileMs > 0;
      totals.push_back(total);
      compiles.push_back(g_compileMs);
      rests.push_back(total - g_compileMs - waitsMs);
    }
    const double restMax = *std::max_element(rests.begin(), rests.end());
    fprintf(stderr, "%8d %10.1f %10.1f %10.1f %10.1f %10.1f\n", entries, Median(totals), waitsMs,
            Median(compiles), Median(rests), restMax);
    if (entries == 10000) fast = Median(rests) < 50;
  }
  fprintf(stderr, "median of 5 runs each; rest at 10,000 entries %s 50 ms\n",
          fast ? "under" : "NOT under");
  return fast && built ? 0 : 1;
}
