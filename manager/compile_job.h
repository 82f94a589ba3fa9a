// The compile chain (cmd.exe, g++ and whatever they start) in a job of its
// own. The job ends every process in it when its last handle closes, so no
// compiler outlives the run, not even one killed from outside; and a run can
// end the whole chain at once and know when nothing of it runs any more.
#pragma once

#include <windows.h>

#include <string>

struct CompileJob {
  HANDLE job = nullptr;
  HANDLE port = nullptr;  // tells when the job's last process has ended
  HANDLE process = nullptr;
};

// Starts `command` hidden, with no window, inside a new job. False with the
// system's error (GetLastError) when it cannot be started or cannot join
// the job; nothing is left running then.
bool StartCompileJob(std::wstring& command, CompileJob& compile);

// True when the chain's first process ended within `milliseconds`.
bool WaitForCompile(const CompileJob& compile, DWORD milliseconds);

// Ends every process of the job and waits up to `milliseconds` until none
// runs; true when none does.
bool EndCompileJob(const CompileJob& compile, DWORD milliseconds);

// Whether the chain ended with exit code 0; false while it runs.
bool CompileSucceeded(const CompileJob& compile);

void CloseCompileJob(CompileJob& compile);
