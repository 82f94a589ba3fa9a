#include "unix_command.h"

#include <windows.h>

namespace {

typedef long(__cdecl* SpawnFunction)(char* const argv[], int wait);
typedef char*(__cdecl* UnixNameFunction)(const wchar_t* dosName);

}  // namespace

std::string UnixPathOf(const std::wstring& windowsPath) {
  UnixNameFunction unixName = reinterpret_cast<UnixNameFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return std::string();
  char* name = unixName(windowsPath.c_str());
  if (!name) return std::string();
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

int RunUnixCommand(const std::vector<std::string>& argv, const std::wstring& windowsDir) {
  SpawnFunction spawn = reinterpret_cast<SpawnFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
  const std::string dir = UnixPathOf(windowsDir);
  if (!spawn || dir.empty() || argv.empty()) return -1;
  // The spawned program starts in Wine's own Linux folder, so change there first.
  std::vector<std::string> shell = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir};
  shell.insert(shell.end(), argv.begin(), argv.end());
  std::vector<char*> pointers;
  pointers.reserve(shell.size() + 1);
  for (std::string& arg : shell) pointers.push_back(&arg[0]);
  pointers.push_back(nullptr);
  return static_cast<int>(spawn(pointers.data(), 1));
}
