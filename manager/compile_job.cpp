#include "compile_job.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The exit code of processes the run ended, as Ctrl+C's.
const UINT kEndedCode = 0xC000013A;
// How often an ending job is asked whether anything of it still runs.
const DWORD kAskEveryMs = 50;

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

// The chain's standard output and error go to `log`, which it inherits;
// listed in `attributes` where there are any, it inherits that handle alone.
// Without a log it inherits nothing and its output goes nowhere.
bool UseLogHandles(HANDLE& log, STARTUPINFOW& startup, LPPROC_THREAD_ATTRIBUTE_LIST attributes) {
  if (!log) return false;
  startup.dwFlags |= STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = log;
  startup.hStdError = log;
  if (attributes) {
    UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &log, sizeof(log),
                              nullptr, nullptr);
  }
  return true;
}

bool CreateHidden(std::wstring& command, DWORD flags, HANDLE log, STARTUPINFOW& startup,
                  PROCESS_INFORMATION& process, LPPROC_THREAD_ATTRIBUTE_LIST attributes = nullptr) {
  startup.cb = flags & EXTENDED_STARTUPINFO_PRESENT ? sizeof(STARTUPINFOEXW) : sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  const BOOL inherit = UseLogHandles(log, startup, attributes);
  return CreateProcessW(nullptr, &command[0], nullptr, nullptr, inherit, CREATE_NO_WINDOW | flags,
                        nullptr, nullptr, &startup, &process) != 0;
}

// Created in the job: a run killed at any moment leaves the chain either
// not begun or in the job, which its end then closes. False with the error
// ERROR_NOT_SUPPORTED where Windows (before 10) cannot.
bool CreateInJob(std::wstring& command, HANDLE job, HANDLE log, PROCESS_INFORMATION& process) {
  // The job, and the log's handle.
  const DWORD count = log ? 2 : 1;
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, count, 0, &size);
  std::vector<char> buffer(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
  if (!InitializeProcThreadAttributeList(attributes, count, 0, &size)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job,
                                                sizeof(job), nullptr, nullptr) != 0;
  STARTUPINFOEXW startup = {};
  startup.lpAttributeList = attributes;
  const bool created = listed && CreateHidden(command, EXTENDED_STARTUPINFO_PRESENT, log,
                                              startup.StartupInfo, process, attributes);
  const DWORD error = listed ? GetLastError() : ERROR_NOT_SUPPORTED;
  DeleteProcThreadAttributeList(attributes);
  SetLastError(error);
  return created;
}

// Where the job cannot be named at creation: suspended until it is in the
// job, so nothing it starts escapes it.
bool CreateThenJoin(std::wstring& command, HANDLE job, HANDLE log, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup = {};
  if (!CreateHidden(command, CREATE_SUSPENDED, log, startup, process)) return false;
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    const DWORD error = GetLastError();
    TerminateProcess(process.hProcess, kEndedCode);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    SetLastError(error);
    return false;
  }
  ResumeThread(process.hThread);
  return true;
}

bool IsInsideJob() {
  BOOL inside = FALSE;
  return IsProcessInJob(GetCurrentProcess(), nullptr, &inside) && inside;
}

// The job's own count, which needs no message.
bool HasActiveProcess(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
  if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                 sizeof(accounting), nullptr)) {
    return true;
  }
  return accounting.ActiveProcesses != 0;
}

}  // namespace

bool CanStartWithoutJob(unsigned long error, bool insideJob) {
  return insideJob && error == ERROR_ACCESS_DENIED;
}

bool StartCompileJob(std::wstring& command, HANDLE log, CompileJob& compile) {
  if (!MakeJob(compile)) {
    const DWORD error = GetLastError();
    CloseCompileJob(compile);
    SetLastError(error);
    return false;
  }
  PROCESS_INFORMATION process = {};
  bool started = CreateInJob(command, compile.job, log, process);
  if (!started && GetLastError() == ERROR_NOT_SUPPORTED) {
    started = CreateThenJoin(command, compile.job, log, process);
  }
  if (!started) {
    const DWORD error = GetLastError();
    CloseCompileJob(compile);
    if (CanStartWithoutJob(error, IsInsideJob())) {
      return StartCompileWithoutJob(command, log, compile);
    }
    SetLastError(error);
    return false;
  }
  CloseHandle(process.hThread);
  compile.process = process.hProcess;
  return true;
}

bool StartCompileWithoutJob(std::wstring& command, HANDLE log, CompileJob& compile) {
  STARTUPINFOW startup = {};
  PROCESS_INFORMATION process = {};
  if (!CreateHidden(command, 0, log, startup, process)) return false;
  CloseHandle(process.hThread);
  compile.process = process.hProcess;
  return true;
}

bool WaitForCompile(const CompileJob& compile, DWORD milliseconds) {
  return WaitForSingleObject(compile.process, milliseconds) == WAIT_OBJECT_0;
}

bool EndCompileJob(const CompileJob& compile, DWORD milliseconds) {
  if (!compile.job) {
    TerminateProcess(compile.process, kEndedCode);
    return WaitForCompile(compile, milliseconds);
  }
  TerminateJobObject(compile.job, kEndedCode);
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    if (!HasActiveProcess(compile.job)) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    const DWORD left = static_cast<DWORD>(deadline - now);
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    if (GetQueuedCompletionStatus(compile.port, &message, &key, &detail,
                                  left < kAskEveryMs ? left : kAskEveryMs) &&
        message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
      return true;
    }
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
