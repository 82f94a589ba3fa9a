#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "compile_job.h"
#include "compile_log.h"
#include "console.h"
#include "fixed_values.h"
#include "launcher_image.h"
#include "launcher_record.h"
#include "manager_paths.h"
#include "rebuild.h"
#include "rebuild_aside.h"
#include "utf8.h"
#include "whole_file.h"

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
// A console event leaves the handler at most five seconds when the window
// closes; ending the chain takes milliseconds, the rest is for the put-back.
const DWORD kStopWaitMs = 2000;
// Ending a chain that outlasted the limit takes milliseconds too; a process
// that Windows cannot end sooner (one stuck in a driver) runs no more of its
// own code, and the run must not hold the lock for it.
const DWORD kEndWaitMs = 5000;

// What the console handler must undo while a rebuild runs; the guard keeps
// it and the main thread from acting on the launcher at once.
SRWLOCK g_guard = SRWLOCK_INIT;
bool g_rebuilding = false;
std::wstring g_aside;
CompileJob g_compile;

// The guard held for one step, and let go also when the step runs out of
// memory, so that the repair, run on this thread then, can take it.
struct GuardHold {
  GuardHold() { AcquireSRWLockExclusive(&g_guard); }
  ~GuardHold() { ReleaseSRWLockExclusive(&g_guard); }
  GuardHold(const GuardHold&) = delete;
  GuardHold& operator=(const GuardHold&) = delete;
};

// ERROR_VIRUS_INFECTED and ERROR_VIRUS_DELETED, which MinGW's headers lack:
// what opening a file gives that security software blocked or removed, and
// the exit code cmd.exe gives when it could not start g++ for that reason.
const unsigned long kVirusInfected = 225;
const unsigned long kVirusDeleted = 226;
// STATUS_DLL_NOT_FOUND: how Windows ends a program whose DLL is missing,
// before any of its code runs; cmd.exe passes the code on.
const unsigned long kDllNotFound = 0xC0000135;

bool IsVirusError(unsigned long error) { return error == kVirusInfected || error == kVirusDeleted; }

// Only a file that is not there: one that cannot be looked at now is left
// to the chain to find out.
bool IsCompilerMissing() {
  if (GetFileAttributesW(ZELK_GXX_W) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring CommandInterpreter() {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"C:\\Windows\\System32\\cmd.exe";
  return std::wstring(system, length) + L"\\cmd.exe";
}

// The new launcher stands only when the chain ended with 0 and left a whole
// image that can be read; otherwise the old one goes back, and where there
// is none, what an ended link left goes. `readError` is why the new one could
// not be read.
bool SettleLauncher(unsigned long& readError) {
  readError = 0;
  std::string image;
  if (CompileSucceeded(g_compile)) readError = ReadWholeFile(kLauncherFile, image);
  const bool rebuilt = CompileSucceeded(g_compile) && readError == 0 && IsWholeImage(image);
  if (rebuilt) {
    RemoveOlderAsideCopies(g_aside);
    // The run lock keeps the data source as it was compiled.
    std::string table;
    ReadWholeFile(kDataSourceFile, table);
    WriteLauncherRecord(FileStamp(image), table);
  } else if (!g_aside.empty()) {
    PutLauncherBack(g_aside);
  } else {
    RemoveUnfinishedLauncher();
  }
  return rebuilt;
}

// The console event action while a rebuild runs: Ctrl+C, Ctrl+Break or a
// closing window must not leave the launcher aside or a compiler running.
// A launcher of a compile ended here is of an unfinished link, so the old
// one replaces it.
void StopRebuildForExit() {
  AcquireSRWLockExclusive(&g_guard);
  if (!g_rebuilding) {
    ReleaseSRWLockExclusive(&g_guard);
    return;
  }
  if (g_compile.process) EndCompileJob(g_compile, kStopWaitMs);
  unsigned long ignored = 0;
  SettleLauncher(ignored);
  // Kept: the default handling ends the process next, and the main thread
  // must not go on with a rebuild that is over.
}

}  // namespace

std::wstring CompileCommandLine(const std::wstring& interpreter) {
  wchar_t command[kCommandSize];
  if (swprintf(command, kCommandSize, kCommandTemplate, interpreter.c_str(), ZELK_BASE_DIR_W,
               ZELK_GXX_W, kCompileArguments) < 0)
    return std::wstring();
  return command;
}

std::string RebuildFailureLine(bool timedOut, unsigned long exitCode, unsigned long launcherError) {
  char line[160];
  if (timedOut) {
    snprintf(line, sizeof(line), "编译超过 %lu 秒，已停止。\n", kCompileWaitMs / 1000);
  } else if (exitCode == kDllNotFound) {
    snprintf(line, sizeof(line), "g++ 缺少它需要的 DLL，无法运行 (0x%08lX)。\n", exitCode);
  } else if (IsVirusError(exitCode)) {
    snprintf(line, sizeof(line), "安全软件阻止了编译器 (错误: %lu)。\n", exitCode);
  } else if (IsVirusError(launcherError)) {
    snprintf(line, sizeof(line), "安全软件阻止了 zelk.exe (错误: %lu)。\n", launcherError);
  } else {
    return "";
  }
  return line;
}

std::string MissingCompilerLine() {
  return "找不到 g++: " + ToUtf8(ZELK_GXX_W) +
         "，安装方法见 README.md 的“Windows 上的常见问题”。\n";
}

bool RebuildLauncher(std::string& reason) {
  reason.clear();
  std::wstring command = CompileCommandLine(CommandInterpreter());
  if (command.empty()) return false;
  // Made anew before anything else, so that no older compile's words are
  // taken for this one's.
  HANDLE log = CreateCompileLog();
  // One that could not be made anew holds another compile's words.
  const bool logged = log != nullptr;
  if (IsCompilerMissing()) {
    if (log) CloseHandle(log);
    reason = MissingCompilerLine();
    return false;
  }
  CreateDirectoryW(ZELK_COMPILER_TMP_W, nullptr);
  SetConsoleEventAction(StopRebuildForExit);
  bool started = false;
  DWORD startError = 0;
  {
    GuardHold hold;
    g_rebuilding = true;
    g_aside = MoveLauncherAside();
    // Within the guard, so an event meets the chain either not started or
    // wholly in its job.
    started = StartCompileJob(command, log, g_compile);
    startError = GetLastError();
  }
  // The chain holds its own copies.
  if (log) CloseHandle(log);
  if (!started) printf("无法启动 g++ (错误: %lu)\n", startError);
  // A compile that outlasts the wait is ended with the whole chain: left
  // running, it would write zelk.exe later, over the launcher put back.
  const bool timedOut = started && !WaitForCompile(g_compile, kCompileWaitMs);
  if (timedOut) EndCompileJob(g_compile, kEndWaitMs);
  unsigned long readError = 0;
  DWORD exitCode = 0;
  bool rebuilt = false;
  {
    GuardHold hold;
    if (started) GetExitCodeProcess(g_compile.process, &exitCode);
    rebuilt = SettleLauncher(readError);
    CloseCompileJob(g_compile);
    g_aside.clear();
    g_rebuilding = false;
  }
  SetConsoleEventAction(nullptr);
  if (!rebuilt && started) {
    reason = RebuildFailureLine(timedOut, exitCode, readError) + (logged ? CompileLogLines() : "");
  }
  return rebuilt;
}

bool RebuildLauncher() {
  std::string reason;
  return RebuildLauncher(reason);
}
