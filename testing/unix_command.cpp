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

int RunWithDataLimit(const std::wstring& program, const std::string& arguments, int limitKb,
                     const std::wstring& output, const std::wstring& errors,
                     const std::wstring& windowsDir) {
  const std::string programUnix = UnixPathOf(program);
  const std::string outputUnix = UnixPathOf(output);
  const std::string errorsUnix = UnixPathOf(errors);
  if (programUnix.empty() || outputUnix.empty() || errorsUnix.empty()) return -1;
  // The limit on data rather than on the address space: Wine reserves most
  // of its address space at start, and commits memory within it.
  const std::string command = "ulimit -d " + std::to_string(limitKb) + " && exec wine '" +
                              programUnix + "' " + arguments + " >'" + outputUnix + "' 2>'" +
                              errorsUnix + "' </dev/null";
  return RunUnixCommand({"/bin/sh", "-c", command}, windowsDir);
}

namespace {

// $1 the time limit, $2 the log, $3 the command. The watchdog follows this
// shell, so it ends with the run; script stays in the foreground, where its
// child gets the signals a terminal's program gets. script writes the log
// to its end, so what the watchdog saw joins it after.
const char kWatchedScript[] =
    "me=$$ seen=\"$2.seen\"\n"
    "rm -f \"$seen\"\n"
    "(\n"
    "  timeout \"$1\" tail -s 0.2 -f --pid=\"$me\" /dev/null && exit\n"
    "  run=$(pgrep -P \"$(pgrep -x -P \"$me\" script)\")\n"
    "  { printf '\\n[still running after %s s:]\\n' \"$1\"\n"
    "    ps -L -o pid,lwp,stat,etimes,wchan:32,args -s \"$run\"; } >\"$seen\"\n"
    "  kill -KILL $(ps -o pid= -s \"$run\")\n"
    ") &\n"
    "script -qec \"$3\" \"$2\"\n"
    "status=$?\n"
    "if [ -f \"$seen\" ]; then cat \"$seen\" >>\"$2\"; rm -f \"$seen\"; fi\n"
    "exit $status\n";

}  // namespace

int RunThisProgramInConsole(const std::string& filter, const std::wstring& log,
                            const std::wstring& windowsDir, int seconds) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string selfUnix = UnixPathOf(self);
  const std::string logUnix = UnixPathOf(log);
  if (selfUnix.empty() || logUnix.empty()) return -1;
  // Plain wine: wine-run would take the terminal away, and its start without
  // address-space randomisation is inherited from the run of this program.
  const std::string command =
      "wine '" + selfUnix + "' --gtest_also_run_disabled_tests --gtest_filter='" + filter + "'";
  return RunUnixCommand(
      {"/bin/sh", "-c", kWatchedScript, "sh", std::to_string(seconds), logUnix, command},
      windowsDir);
}
