// One changing run of zelk-plus at a time: adds and removes each load, change
// and save the map and rebuild the launcher, so two at once would lose one
// registration. The lock is a named mutex of this user's, derived from the
// base directory (no lock file to go stale); a run that dies holding it frees
// it for the next, and one that hangs holding it is not waited for longer
// than twice the compile's limit.
#pragma once

#include <string>

// Takes the lock for the rest of the run, saying so on one line when it has
// to wait for another run. Elevated and normal runs of the user take turns;
// nobody else may take or wait on the lock. Returns an opaque handle for
// ReleaseRunLock, or null with the system's error (GetLastError) when the
// lock cannot be taken, ERROR_TIMEOUT when its holder did not finish within
// the wait; the run must not go on then.
void* AcquireRunLock();

// AcquireRunLock for the mutex `name`, waiting at most `waitMs` for its holder.
void* AcquireNamedRunLock(const std::wstring& name, unsigned long waitMs);

void ReleaseRunLock(void* lock);

// The name of the lock's mutex; empty, with the system's error, when the
// user's SID cannot be read.
std::wstring RunLockName();

// The security descriptor (SDDL) of a lock of the user with SID `userSid`.
std::wstring RunLockSecurity(const std::wstring& userSid);

// The line that stops a run for the error of AcquireRunLock.
std::string RunLockRefusal(unsigned long error);
