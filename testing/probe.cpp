// A program for the launcher's tests to start, built once as a console and
// once as a GUI program. It reports what it was given and does what its
// environment asks:
//   report     "cwd=<current folder>\n", then "[<argument>]\n" for each
//              argument as CommandLineToArgvW reads the command line, the
//              program itself first; UTF-8, to the file ZELK_PROBE_OUT when
//              set, else to standard output
//   ZELK_PROBE_PIDS=<file>     appends its process id and "\n" to the file
//   ZELK_PROBE_CODEPAGE=<file> writes its console's output code page there
//   ZELK_PROBE_SPAWN=<seconds> starts a copy of itself that sleeps that long
//                              and reports only its process id; exit code 90
//                              when the copy cannot be started
//   ZELK_PROBE_BREAKAWAY=1     that copy leaves the job (CREATE_BREAKAWAY_FROM_JOB)
//   ZELK_PROBE_CONSOLE_INPUT=1 leaves its console's input in code page 65001
//                              and raw mode (no line input, no echo)
//   ZELK_PROBE_CTRL_C=<code>   Ctrl+C ends its sleep at once, exit code <code>
//   ZELK_PROBE_SLEEP=<seconds> sleeps before it ends
//   ZELK_PROBE_EXIT=<code>     its exit code, 0 when unset
//   ZELK_PROBE_ARGS=<file>     writes there, as UTF-16 so that lone surrogates
//                              survive: its raw command line, then the
//                              arguments as CommandLineToArgvW reads them and
//                              as the C runtime gave them to wmain, each list
//                              as its count and then its items, every piece
//                              ended by a NUL
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "utf8.h"

namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t buffer[4096];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
  return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

void AppendToFile(const std::wstring& path, const std::string& bytes, bool append) {
  HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Report(int argc, wchar_t** argv) {
  wchar_t folder[32768];
  const DWORD length = GetCurrentDirectoryW(32768, folder);
  std::string report = "cwd=" + ToUtf8(std::wstring(folder, length)) + "\n";
  for (int i = 0; i < argc; ++i) report += "[" + ToUtf8(argv[i]) + "]\n";
  return report;
}

bool StartCopy(const std::wstring& seconds, bool breakaway) {
  wchar_t self[32768];
  GetModuleFileNameW(nullptr, self, 32768);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --copy";
  SetEnvironmentVariableW(L"ZELK_PROBE_SPAWN", nullptr);
  SetEnvironmentVariableW(L"ZELK_PROBE_SLEEP", seconds.c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  const DWORD flags = DETACHED_PROCESS | (breakaway ? CREATE_BREAKAWAY_FROM_JOB : 0);
  if (!CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

HANDLE g_ctrlC = nullptr;

BOOL WINAPI OnCtrlC(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  SetEvent(g_ctrlC);
  return TRUE;
}

void LeaveConsoleInputChanged() {
  SetConsoleCP(CP_UTF8);
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), ENABLE_WINDOW_INPUT);
}

std::wstring ArgumentList(int count, wchar_t** arguments) {
  std::wstring list = std::to_wstring(count) + L'\0';
  for (int i = 0; i < count; ++i) list += std::wstring(arguments[i]) + L'\0';
  return list;
}

void WriteArguments(const std::wstring& path, int argc, wchar_t** argv, int runtimeArgc,
                    wchar_t** runtimeArgv) {
  const std::wstring text = std::wstring(GetCommandLineW()) + L'\0' + ArgumentList(argc, argv) +
                            ArgumentList(runtimeArgc, runtimeArgv);
  AppendToFile(path, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2),
               false);
}

}  // namespace

int wmain(int runtimeArgc, wchar_t** runtimeArgv) {
  // First, so that Ctrl+C finds it once the probe has reported.
  const std::wstring ctrlC = Variable(L"ZELK_PROBE_CTRL_C");
  if (!ctrlC.empty()) {
    g_ctrlC = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnCtrlC, TRUE);
  }
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const bool copy = argc == 2 && wcscmp(argv[1], L"--copy") == 0;
  const std::wstring arguments = Variable(L"ZELK_PROBE_ARGS");
  if (!arguments.empty()) WriteArguments(arguments, argc, argv, runtimeArgc, runtimeArgv);
  if (!copy) {
    const std::string report = Report(argc, argv);
    const std::wstring out = Variable(L"ZELK_PROBE_OUT");
    if (out.empty()) {
      fwrite(report.data(), 1, report.size(), stdout);
      fflush(stdout);
    } else {
      AppendToFile(out, report, false);
    }
  }
  const std::wstring pids = Variable(L"ZELK_PROBE_PIDS");
  if (!pids.empty()) AppendToFile(pids, std::to_string(GetCurrentProcessId()) + "\n", true);
  const std::wstring codePage = Variable(L"ZELK_PROBE_CODEPAGE");
  if (!codePage.empty()) AppendToFile(codePage, std::to_string(GetConsoleOutputCP()), false);
  if (!Variable(L"ZELK_PROBE_CONSOLE_INPUT").empty()) LeaveConsoleInputChanged();
  const std::wstring sleep = Variable(L"ZELK_PROBE_SLEEP");
  const std::wstring spawn = Variable(L"ZELK_PROBE_SPAWN");
  if (!spawn.empty() && !StartCopy(spawn, !Variable(L"ZELK_PROBE_BREAKAWAY").empty())) return 90;
  if (!sleep.empty()) {
    const DWORD milliseconds = static_cast<DWORD>(_wtoi(sleep.c_str())) * 1000;
    if (g_ctrlC && WaitForSingleObject(g_ctrlC, milliseconds) == WAIT_OBJECT_0) {
      return _wtoi(ctrlC.c_str());
    }
    if (!g_ctrlC) Sleep(milliseconds);
  }
  return _wtoi(Variable(L"ZELK_PROBE_EXIT").c_str());
}
