// Test stand-in for the g++ that a Windows user has at the fixed compiler
// path: it runs the real cross compiler with the same arguments in the same
// folder and returns its exit code. Each run is recorded in g++.log beside
// it (folder, TMP, TEMP, arguments) so tests can check how it was called.
// ZELK_FAKE_GXX=fail makes it fail at once; ZELK_FAKE_GXX=sleep:N makes it
// wait N seconds first, to outlast a caller's wait.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "unix_command.h"
#include "utf8.h"

namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t buffer[32767];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 32767);
  return length > 0 && length < 32767 ? std::wstring(buffer, length) : std::wstring();
}

std::wstring CurrentDirectory() {
  wchar_t buffer[32767];
  const DWORD length = GetCurrentDirectoryW(32767, buffer);
  return std::wstring(buffer, length);
}

std::wstring OwnFolder() {
  wchar_t buffer[32767];
  std::wstring path(buffer, GetModuleFileNameW(nullptr, buffer, 32767));
  return path.substr(0, path.find_last_of(L'\\'));
}

void Record(const std::wstring& line) {
  const std::wstring log = OwnFolder() + L"\\g++.log";
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string bytes = ToUtf8(line) + "\n";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring line = L"cwd=" + CurrentDirectory() + L"|TMP=" + Variable(L"TMP") + L"|TEMP=" +
                      Variable(L"TEMP") + L"|args=";
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  Record(line);

  const std::wstring mode = Variable(L"ZELK_FAKE_GXX");
  if (mode == L"fail") return 1;
  if (mode.rfind(L"sleep:", 0) == 0) Sleep(static_cast<DWORD>(_wtoi(mode.c_str() + 6)) * 1000);

  std::vector<std::string> command = {"x86_64-w64-mingw32-g++-posix"};
  for (int i = 1; i < argc; ++i) command.push_back(ToUtf8(argv[i]));
  const int code = RunUnixCommand(command, CurrentDirectory());
  return code < 0 ? 127 : code;
}
