// The compile chain (cmd.exe, g++ and whatever they start) in a job of its
// own. The job ends every process in it when its last handle closes, so no
// compiler outlives the run, not even one killed from outside; and a run can
// end the whole chain at once and know when nothing of it runs any more. The
// chain's first process is created inside the job, so no moment leaves it
// outside. Inside a job that refuses a nested one (UI restrictions of
// sandboxing tools, some CI runners, kiosks) the chain runs without a job of
// its own, as the launcher runs a program then: only its first process can
// still be ended.
#pragma once

#include <windows.h>

#include <string>

struct CompileJob {
  HANDLE job = nullptr;   // null when the chain runs without one
  HANDLE port = nullptr;  // tells when the job's last process has ended
  HANDLE process = nullptr;
};

// Starts `command` hidden, with no window, inside a new job. Its standard
// output and error go to `log`, an inheritable handle, or nowhere when it is
// null. False with the system's error (GetLastError) when it cannot be
// started; nothing is left running then.
bool StartCompileJob(std::wstring& command, HANDLE log, CompileJob& compile);

// Starts `command` as StartCompileJob does, but without a job.
bool StartCompileWithoutJob(std::wstring& command, HANDLE log, CompileJob& compile);

// Whether a start refused with `error` goes on without a job: the refusal of
// a job around this process (`insideJob`) to hold a nested one.
bool CanStartWithoutJob(unsigned long error, bool insideJob);

// True when the chain's first process ended within `milliseconds`.
bool WaitForCompile(const CompileJob& compile, DWORD milliseconds);

// Ends every process of the chain that can be reached and waits up to
// `milliseconds` until none runs; true when none does. The job's message
// that its last process ended is not guaranteed, so the job is also asked
// how many it still has.
bool EndCompileJob(const CompileJob& compile, DWORD milliseconds);

// Whether the chain ended with exit code 0; false while it runs.
bool CompileSucceeded(const CompileJob& compile);

void CloseCompileJob(CompileJob& compile);
