#include "compile_job.h"

#include <windows.h>

#include <string>

namespace {

// The exit code of processes the run ended, as Ctrl+C's.
const UINT kEndedCode = 0xC000013A;

bool MakeJob(CompileJob& compile) {
  compile.job = CreateJobObjectW(nullptr, nullptr);
  if (!compile.job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(compile.job, JobObjectExtendedLimitInformation, &limits,
                               sizeof(limits))) {
    return false;
  }
  // Associated before any process joins, so no message is missed.
  compile.port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (!compile.port) return false;
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT port = {compile.job, compile.port};
  return SetInformationJobObject(compile.job, JobObjectAssociateCompletionPortInformation, &port,
                                 sizeof(port)) != 0;
}

}  // namespace

bool StartCompileJob(std::wstring& command, CompileJob& compile) {
  if (!MakeJob(compile)) {
    const DWORD error = GetLastError();
    CloseCompileJob(compile);
    SetLastError(error);
    return false;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  // Suspended until it is in the job, so nothing it starts escapes it.
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    const DWORD error = GetLastError();
    CloseCompileJob(compile);
    SetLastError(error);
    return false;
  }
  compile.process = process.hProcess;
  if (!AssignProcessToJobObject(compile.job, process.hProcess)) {
    const DWORD error = GetLastError();
    TerminateProcess(process.hProcess, kEndedCode);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseCompileJob(compile);
    SetLastError(error);
    return false;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return true;
}

bool WaitForCompile(const CompileJob& compile, DWORD milliseconds) {
  return WaitForSingleObject(compile.process, milliseconds) == WAIT_OBJECT_0;
}

bool EndCompileJob(const CompileJob& compile, DWORD milliseconds) {
  TerminateJobObject(compile.job, kEndedCode);
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    DWORD left = INFINITE;
    if (milliseconds != INFINITE) left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    if (!GetQueuedCompletionStatus(compile.port, &message, &key, &detail, left)) return false;
    if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) return true;
  }
}

bool CompileSucceeded(const CompileJob& compile) {
  DWORD code = STILL_ACTIVE;
  return compile.process && GetExitCodeProcess(compile.process, &code) && code == 0;
}

void CloseCompileJob(CompileJob& compile) {
  if (compile.process) CloseHandle(compile.process);
  if (compile.port) CloseHandle(compile.port);
  // Ends whatever is still in it.
  if (compile.job) CloseHandle(compile.job);
  compile = CompileJob();
}
