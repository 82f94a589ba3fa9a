#include "bench_timing.h"

#include <windows.h>

#include "process_start.h"

double NowMs() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double TimedRunMs(const wchar_t* application, const std::wstring& commandLine,
                  const std::wstring& outputFile, unsigned long expectedCode) {
  HANDLE input = OpenInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE output = OpenInheritable(outputFile, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup = WithStandardHandles(input, output, output);
  PROCESS_INFORMATION process = {};
  const double start = NowMs();
  const BOOL started = StartChildProcess(application, commandLine, 0, nullptr, startup, process);
  DWORD code = 1;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
  }
  const double elapsed = NowMs() - start;
  if (started) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(input);
  CloseHandle(output);
  return started && code == expectedCode ? elapsed : -1;
}
