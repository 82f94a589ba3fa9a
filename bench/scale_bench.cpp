// Times the steps of the 10,000-entry case, each as a user runs it: zelk-plus
// --list, an add and a remove with the real compile, and zelk starting the
// first, a middle and the last entry and listing them all. zelk-plus --help
// stands for the cost of starting a program at all. Each step is a
// CreateProcessW and a wait from this one process; the median of the rounds
// is printed. Built and run by bench/scale.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base_dir.h"
#include "bench_timing.h"
#include "manager_paths.h"
#include "program_map.h"

namespace {

const int kEntries = 10000;
const int kRounds = 5;
const wchar_t kScaleDir[] = L"D:\\scale";
const wchar_t kOutput[] = L"D:\\scale\\out.txt";

std::wstring EntryName(int i) { return L"entry-" + std::to_wstring(i); }

std::wstring EntryPath(int i) {
  if (i == 0 || i == kEntries / 2 || i == kEntries - 1) {
    return std::wstring(kScaleDir) + L"\\" + EntryName(i) + L"\\probe.exe";
  }
  return std::wstring(kScaleDir) + L"\\programs\\" + EntryName(i) + L".exe";
}

std::wstring InBase(const wchar_t* program) {
  return L"\"" + std::wstring(kBaseDir) + L"\\" + program + L"\"";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain() {
  ProgramMap map;
  for (int i = 0; i < kEntries; ++i) map.push_back({EntryName(i), EntryPath(i)});
  const std::wstring probe = std::wstring(kScaleDir) + L"\\probe.exe";
  const std::wstring added = std::wstring(kScaleDir) + L"\\added\\probe.exe";
  CreateDirectoryW((std::wstring(kScaleDir) + L"\\added").c_str(), nullptr);
  CopyFileW(probe.c_str(), added.c_str(), FALSE);
  for (int i : {0, kEntries / 2, kEntries - 1}) {
    CreateDirectoryW((std::wstring(kScaleDir) + L"\\" + EntryName(i)).c_str(), nullptr);
    CopyFileW(probe.c_str(), EntryPath(i).c_str(), FALSE);
  }

  const struct {
    const char* label;
    std::wstring commandLine;
  } steps[] = {
      {"zelk-plus --help", InBase(L"zelk-plus.exe") + L" --help"},
      {"zelk-plus --list (10,000)", InBase(L"zelk-plus.exe") + L" --list"},
      {"zelk-plus add, with compile (10,001)", InBase(L"zelk-plus.exe") + L" " + added},
      {"zelk entry-0 (first)", InBase(L"zelk.exe") + L" entry-0 x"},
      {"zelk entry-5000 (middle)", InBase(L"zelk.exe") + L" entry-5000 x"},
      {"zelk entry-9999 (last)", InBase(L"zelk.exe") + L" entry-9999 x"},
      {"zelk, the list (10,001)", InBase(L"zelk.exe")},
      {"zelk-plus --remove, with compile (10,000)", InBase(L"zelk-plus.exe") + L" --remove probe"},
  };
  std::vector<std::vector<double>> times(sizeof(steps) / sizeof(steps[0]));
  for (int round = 0; round < kRounds; ++round) {
    if (!SaveProgramMap(kMapFile, map)) {
      fprintf(stderr, "cannot write the map\n");
      return 1;
    }
    for (size_t step = 0; step < times.size(); ++step) {
      const double ms = TimedRunMs(nullptr, steps[step].commandLine, kOutput);
      if (ms < 0) {
        fprintf(stderr, "failed: %s\n", steps[step].label);
        return 1;
      }
      times[step].push_back(ms);
    }
  }
  fprintf(stderr, "%-44s %10s  (median of %d rounds)\n", "step", "ms", kRounds);
  for (size_t step = 0; step < times.size(); ++step) {
    fprintf(stderr, "%-44s %10.0f\n", steps[step].label, Median(times[step]));
  }
  return 0;
}
