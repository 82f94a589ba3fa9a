// Times program starts inside Wine the way a shell starts them: CreateProcessW
// and a wait, from one long-lived Windows process, so neither Wine's own
// start-up nor the Linux side is in the figures. Each round runs every case
// of a group once, in turn (every other round backwards), so that the cases
// of a pair see the same machine. Prints one CSV line per run: group, case,
// round, milliseconds. Used by bench/perf.sh, which lays out D:\perf first.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base_dir.h"
#include "bench_timing.h"
#include "commands.h"

namespace {

struct Case {
  const char* label;
  std::wstring application;  // empty: taken from the command line
  std::wstring commandLine;
  std::wstring mapTemplate;           // copied over the base directory's map first, when set
  unsigned long code = kExitSuccess;  // the exit code of a run that went as meant
};

const wchar_t kOutput[] = L"D:\\perf\\out.txt";

// The milliseconds from the start to the exit, or -1 when it cannot start or
// does not end with its case's exit code.
double TimeRun(const Case& run) {
  if (!run.mapTemplate.empty() &&
      !CopyFileW(run.mapTemplate.c_str(), ZELK_BASE_DIR_W L"\\exe-map.json", FALSE)) {
    return -1;
  }
  return TimedRunMs(run.application.empty() ? nullptr : run.application.c_str(), run.commandLine,
                    kOutput, run.code);
}

bool RunGroup(const char* group, const std::vector<Case>& cases, int warmups, int rounds) {
  for (int round = -warmups; round < rounds; ++round) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& run = cases[round % 2 == 0 ? i : cases.size() - 1 - i];
      const double ms = TimeRun(run);
      if (ms < 0) {
        printf("failed: %s %s\n", group, run.label);
        return false;
      }
      if (round >= 0) printf("%s,%s,%d,%.3f\n", group, run.label, round, ms);
    }
  }
  fflush(stdout);
  return true;
}

std::wstring SystemProgram(const wchar_t* name) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  return std::wstring(system, length) + L"\\" + name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int launcherRounds = argc > 1 ? _wtoi(argv[1]) : 40;
  const int managerRounds = argc > 2 ? _wtoi(argv[2]) : 15;
  const std::wstring launch = L"D:\\perf\\launch\\";
  const std::wstring trivial = L"\"" + launch + L"trivial.exe\"";
  const std::vector<Case> launcher = {
      {"direct", L"", trivial, L""},
      {"zelk-1", L"", L"\"" + launch + L"zelk-1\\zelk.exe\" trivial", L""},
      {"zelk-10000", L"", L"\"" + launch + L"zelk-10000\\zelk.exe\" trivial", L""},
      // The list, which reads the build record, zelk.exe and the map beside
      // it to say whether the table may be stale.
      {"zelk-list-1", L"", L"\"" + launch + L"zelk-1\\zelk.exe\"", L""},
      // A batch file starts the way the system documents it.
      {"cmd-file", SystemProgram(L"cmd.exe"), L"cmd.exe /c \"" + launch + L"trivial.cmd\"", L""},
  };

  const std::wstring manager = L"\"" ZELK_BASE_DIR_W L"\\zelk-plus.exe\"";
  const std::wstring maps = L"D:\\perf\\maps\\";
  const std::vector<Case> managerCases = {
      {"help", L"", manager + L" --help", L""},
      {"list-10000", L"", manager + L" --list", maps + L"map-10000.json"},
      {"add-10", L"", manager + L" D:\\perf\\new.exe", maps + L"map-10.json",
       kExitLauncherNotRebuilt},
      {"add-10000", L"", manager + L" D:\\perf\\new.exe", maps + L"map-10000.json",
       kExitLauncherNotRebuilt},
  };
  // The compiler fails at once: the add's own work without the compile.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");

  printf("group,case,round,ms\n");
  const bool ok = RunGroup("launcher", launcher, 2, launcherRounds) &&
                  RunGroup("manager", managerCases, 1, managerRounds);
  return ok ? 0 : 1;
}
