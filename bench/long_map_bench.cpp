// Times zelk-plus --list and an add against maps of 5,000 to 100,000 entries
// with 660-character paths, and prints each size's time as a multiple of the
// size before it: twice the entries should take at most about twice the
// time (the last step is 2.5 times the entries). The add runs with the test
// compiler failing at once: its own work (the map read, the naming, both
// files written) and its two fixed waits. zelk-plus --help stands for the
// cost of starting the program. Each step is a CreateProcessW and a wait
// from this one process; the median and the fastest of the rounds are
// printed, and the multiples are of the fastest, the run least disturbed by
// the rest of a shared machine. Built and run by bench/long_map.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base_dir.h"
#include "bench_timing.h"
#include "commands.h"
#include "manager_paths.h"
#include "program_map.h"

namespace {

const int kSizes[] = {5000, 10000, 20000, 40000, 100000};
const size_t kPathLength = 660;
const wchar_t kBenchDir[] = L"D:\\long-map";
const wchar_t kOutput[] = L"D:\\long-map\\out.txt";
const wchar_t kNewProgram[] = L"D:\\long-map\\new.exe";

// Nested folders down to the program, kPathLength characters in all.
std::wstring EntryPath(int i) {
  const std::wstring file = L"\\app-" + std::to_wstring(i) + L".exe";
  std::wstring path = L"C:\\Program Files";
  for (int level = 0; path.size() < kPathLength - file.size(); ++level) {
    path += L"\\vendor-folder-level-" + std::to_wstring(level);
  }
  path.resize(kPathLength - file.size());
  return path + file;
}

ProgramMap LongMap(int entries) {
  ProgramMap map;
  for (int i = 0; i < entries; ++i) map.push_back({L"app-" + std::to_wstring(i), EntryPath(i)});
  return map;
}

struct Timing {
  double median;
  double fastest;
};

// `rounds` runs, each after the map is written anew; false when one fails.
bool TimeSteps(const ProgramMap& map, const std::wstring& commandLine, int rounds, Timing& timing,
               unsigned long code = kExitSuccess) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    if (!SaveProgramMap(kMapFile, map)) return false;
    const double ms = TimedRunMs(nullptr, commandLine, kOutput, code);
    if (ms < 0) return false;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  timing = {times[times.size() / 2], times.front()};
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? _wtoi(argv[1]) : 3;
  CreateDirectoryW(kBenchDir, nullptr);
  CloseHandle(CreateFileW(kNewProgram, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  // The compiler fails at once: the add's own work without the compile.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  const std::wstring manager = L"\"" + std::wstring(kBaseDir) + L"\\zelk-plus.exe\"";

  Timing help = {}, lastList = {}, lastAdd = {};
  if (!TimeSteps(ProgramMap(), manager + L" --help", rounds, help)) {
    fprintf(stderr, "failed: zelk-plus --help\n");
    return 1;
  }
  fprintf(stderr, "zelk-plus --help: %.0f ms, fastest %.0f ms (%d rounds)\n\n", help.median,
          help.fastest, rounds);
  fprintf(stderr, "%8s %12s %8s %6s %12s %8s %6s\n", "entries", "--list ms", "fastest", "x",
          "add ms", "fastest", "x");
  for (int size : kSizes) {
    const ProgramMap map = LongMap(size);
    Timing list, add;
    if (!TimeSteps(map, manager + L" --list", rounds, list) ||
        !TimeSteps(map, manager + L" " + kNewProgram, rounds, add, kExitLauncherNotRebuilt)) {
      fprintf(stderr, "failed at %d entries\n", size);
      return 1;
    }
    fprintf(stderr, "%8d %12.0f %8.0f ", size, list.median, list.fastest);
    if (lastList.fastest > 0) {
      fprintf(stderr, "%6.2f", list.fastest / lastList.fastest);
    } else {
      fprintf(stderr, "%6s", "");
    }
    fprintf(stderr, " %12.0f %8.0f ", add.median, add.fastest);
    if (lastAdd.fastest > 0) {
      fprintf(stderr, "%6.2f\n", add.fastest / lastAdd.fastest);
    } else {
      fprintf(stderr, "%6s\n", "");
    }
    lastList = list;
    lastAdd = add;
  }
  return 0;
}
