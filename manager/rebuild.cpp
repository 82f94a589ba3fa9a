#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "fixed_values.h"
#include "rebuild.h"
#include "rebuild_aside.h"

namespace {

// cmd.exe runs the chain only while each step succeeds, so a missing base
// directory stops it before the compiler runs. The interpreter is named by
// its full path: a bare "cmd" would be looked up in the manager's folder and
// the user's current folder before the system's. /d keeps the user's AutoRun
// command out; /e:on and /v:off read the chain the same way whatever the
// registry says.
const wchar_t kCommandTemplate[] =
    L"\"%ls\" /d /e:on /v:off /c \"set TMP=" ZELK_COMPILER_TMP_W L"&& set TEMP=" ZELK_COMPILER_TMP_W
    L"&& cd /d %ls"
    L"&& \"%ls\" %ls\"";
const size_t kCommandSize = 2048;
const DWORD kCompileWaitMs = 60000;

std::wstring CommandInterpreter() {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"C:\\Windows\\System32\\cmd.exe";
  return std::wstring(system, length) + L"\\cmd.exe";
}

// True when the compiler ended with exit code 0 within the wait.
bool RunCompiler(std::wstring& command) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    printf("无法启动 g++ (错误: %lu)\n", GetLastError());
    return false;
  }
  // A compiler that outlasts the wait is left to finish on its own.
  WaitForSingleObject(process.hProcess, kCompileWaitMs);
  DWORD code = STILL_ACTIVE;
  const bool known = GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return known && code == 0;
}

}  // namespace

std::wstring CompileCommandLine(const std::wstring& interpreter) {
  wchar_t command[kCommandSize];
  if (swprintf(command, kCommandSize, kCommandTemplate, interpreter.c_str(), ZELK_BASE_DIR_W,
               ZELK_GXX_W, kCompileArguments) < 0)
    return std::wstring();
  return command;
}

bool RebuildLauncher() {
  std::wstring command = CompileCommandLine(CommandInterpreter());
  if (command.empty()) return false;
  CreateDirectoryW(ZELK_COMPILER_TMP_W, nullptr);
  const std::wstring aside = MoveLauncherAside();
  // Exit code 0 without a launcher that can be read is no rebuild.
  const bool rebuilt = RunCompiler(command) && LauncherIsReadable();
  if (rebuilt) {
    RemoveAsideCopies();
  } else if (!aside.empty()) {
    PutLauncherBack(aside);
  }
  return rebuilt;
}
