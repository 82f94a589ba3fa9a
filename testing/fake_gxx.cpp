// Test stand-in for the g++ that a Windows user has at the fixed compiler
// path: it runs the real cross compiler with the same arguments in the same
// folder and returns its exit code. Each run is recorded in g++.log beside
// it (folder, TMP, TEMP, arguments) so tests can check how it was called.
// The output named by -o is written as MinGW's linker writes it on Windows:
// through Win32, the old file deleted, then created anew, so a running image
// there makes the link fail as it does on Windows. ZELK_FAKE_GXX=fail makes
// it fail at once; ZELK_FAKE_GXX=sleep:N makes it wait N seconds first, to
// outlast a caller's wait, and sleep:N,fail then fails without writing
// anything; ZELK_FAKE_GXX=vanish deletes the output after a
// successful link, as an antivirus quarantining it would, and returns 0;
// ZELK_FAKE_GXX=succeed writes a copy of its own image as the output at once,
// the same way, and returns 0, for tests that need many rebuilds but not
// their launcher; ZELK_FAKE_GXX=fragment writes the first 4,096 bytes of a
// link (MZ, then nothing of the headers) and sleeps an hour, as a link does
// that is ended halfway, and fragment,fail fails at once after writing them.
// ZELK_FAKE_GXX=noisy writes twelve error lines to its standard error and
// one more to its standard output, and fails, as a compile error does;
// ZELK_FAKE_GXX=dll ends as Windows ends a program whose DLL is missing:
// before any of its own code runs, with 0xC0000135 and nothing written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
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

std::string ReadWhole(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr))
    read = 0;
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

// As the linker does: delete the old output (its failure is not examined),
// then create the file and write it.
bool WriteOutput(const std::wstring& path, const std::string& bytes) {
  DeleteFileW(path.c_str());
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

// The real compiler's output waits beside this stand-in, not in the
// compiler's temporary folder, where a real g++ leaves nothing of the kind;
// one that a killed compile left behind goes at the next start.
std::wstring TempOutput() {
  const std::wstring folder = OwnFolder() + L"\\";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"fake-g++-*.out").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return folder + L"fake-g++-" + std::to_wstring(GetCurrentProcessId()) + L".out";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = Variable(L"ZELK_FAKE_GXX");
  if (mode == L"dll") ExitProcess(0xC0000135);
  std::wstring line = L"cwd=" + CurrentDirectory() + L"|TMP=" + Variable(L"TMP") + L"|TEMP=" +
                      Variable(L"TEMP") + L"|args=";
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  Record(line);

  if (mode == L"fail") return 1;
  if (mode == L"noisy") {
    for (int i = 1; i <= 12; ++i) fprintf(stderr, "zelk_main.cpp:%d: error: fault %d\n", i, i);
    printf("zelk_main.cpp:13: error: fault 13\n");
    return 1;
  }
  if (mode.rfind(L"sleep:", 0) == 0) {
    Sleep(static_cast<DWORD>(_wtoi(mode.c_str() + 6)) * 1000);
    if (mode.size() > 5 && mode.compare(mode.size() - 5, 5, L",fail") == 0) return 1;
  }

  if (mode == L"succeed" || mode.rfind(L"fragment", 0) == 0) {
    std::string bytes = "MZ" + std::string(4094, '\0');
    if (mode == L"succeed") {
      wchar_t own[MAX_PATH];
      bytes = ReadWhole(std::wstring(own, GetModuleFileNameW(nullptr, own, MAX_PATH)));
    }
    for (int i = 1; i + 1 < argc; ++i) {
      if (wcscmp(argv[i], L"-o") == 0 && !WriteOutput(argv[i + 1], bytes)) return 1;
    }
    if (mode == L"fragment") Sleep(3600 * 1000);
    return mode == L"succeed" ? 0 : 1;
  }

  // The real compiler links into a temporary file; its bytes then go to the
  // named output the Windows way.
  std::wstring output;
  const std::wstring temp = TempOutput();
  std::vector<std::string> command = {"x86_64-w64-mingw32-g++-posix"};
  for (int i = 1; i < argc; ++i) {
    if (wcscmp(argv[i], L"-o") == 0 && i + 1 < argc) {
      output = argv[++i];
      command.push_back("-o");
      command.push_back(UnixPathOf(temp));
    } else {
      command.push_back(ToUtf8(argv[i]));
    }
  }
  // Its messages reach this program's standard error, as a Windows g++'s
  // do: a Linux process writes to Wine's own streams instead.
  const std::wstring messages = temp.substr(0, temp.size() - 4) + L"-said.out";
  command.insert(command.begin(),
                 {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1", UnixPathOf(messages)});
  const int code = RunUnixCommand(command, CurrentDirectory());
  const std::string said = ReadWhole(messages);
  DeleteFileW(messages.c_str());
  DWORD written = 0;
  if (!said.empty()) {
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), said.data(), static_cast<DWORD>(said.size()),
              &written, nullptr);
  }
  const std::string bytes = ReadWhole(temp);
  DeleteFileW(temp.c_str());
  if (code != 0 || output.empty()) return code < 0 ? 127 : code;
  if (bytes.empty() || !WriteOutput(output, bytes)) {
    const DWORD error = GetLastError();
    fprintf(stderr, "cannot open output file %s: error %lu\n", ToUtf8(output).c_str(), error);
    return 1;
  }
  if (mode == L"vanish") DeleteFileW(output.c_str());
  return 0;
}
