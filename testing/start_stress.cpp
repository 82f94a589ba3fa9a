// Starts a trivial console program many times at once, standard handles
// redirected to files as the end-to-end tests do, and counts failed starts:
//   start_stress <starts> <at once> <folder for the handle files> once|retry
// "once" calls CreateProcessW once per start, "retry" starts as the tests do.
// Prints each failure with its error and the child's standard error file.
// Not a test: a tool for chasing failed process starts under load.
#include <windows.h>

#include "process_start.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> next{0};
std::mutex lock;
std::map<DWORD, int> failures;
bool retry = false;

std::string ReadAll(const std::wstring& path) {
  std::string text;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

void Worker(int starts, const std::wstring& self, const std::wstring& folder) {
  for (int i = next++; i < starts; i = next++) {
    const std::wstring base = folder + L"\\" + std::to_wstring(i);
    HANDLE in = OpenInheritable(base + L".in", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE out = OpenInheritable(base + L".out", GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = OpenInheritable(base + L".err", GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup = WithStandardHandles(in, out, err);
    PROCESS_INFORMATION process = {};
    std::wstring line = L"\"" + self + L"\" --child";
    const BOOL started =
        retry ? StartChildProcess(nullptr, line, CREATE_SUSPENDED, nullptr, startup, process)
              : CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                               nullptr, &startup, &process);
    const DWORD error = started ? 0 : GetLastError();
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (started) {
      ResumeThread(process.hThread);
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      if (code != 7) {
        std::lock_guard<std::mutex> hold(lock);
        failures[0x10000 + code]++;
        std::printf("start %d: child exit code %lu\n", i, code);
      }
    } else {
      std::lock_guard<std::mutex> hold(lock);
      failures[error]++;
      std::printf("start %d: error %lu, child stderr: [%s]\n", i, error,
                  ReadAll(base + L".err").c_str());
      std::fflush(stdout);
    }
    DeleteFileW((base + L".in").c_str());
    DeleteFileW((base + L".out").c_str());
    DeleteFileW((base + L".err").c_str());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--child") return 7;
  if (argc != 5) return 2;
  retry = std::wstring(argv[4]) == L"retry";
  const int starts = _wtoi(argv[1]);
  const int atOnce = _wtoi(argv[2]);
  const std::wstring folder = argv[3];
  CreateDirectoryW(folder.c_str(), nullptr);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::vector<std::thread> workers;
  workers.reserve(atOnce);
  for (int t = 0; t < atOnce; ++t) workers.emplace_back(Worker, starts, std::wstring(self), folder);
  for (std::thread& worker : workers) worker.join();
  int failed = 0;
  for (const auto& [error, count] : failures) {
    failed += count;
    if (error >= 0x10000) {
      std::printf("exit code %lu: %d\n", error - 0x10000, count);
    } else {
      std::printf("error %lu: %d\n", error, count);
    }
  }
  std::printf("%d starts, %d at once, %d failed\n", starts, atOnce, failed);
  return failed ? 1 : 0;
}
