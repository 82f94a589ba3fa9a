// One changing run of zelk-plus at a time: adds and removes each load, change
// and save the map and rebuild the launcher, so two at once would lose one
// registration. The lock is the file zelk-plus.lock in the base directory,
// held open with no sharing and deleted when its handle closes: it exists
// only while a run holds it, so it is never left behind, and it is never a
// temporary file of the run. Every run on the base directory takes the same
// lock, whatever its session or account (a scheduled task in session 0, a
// second remote desktop, an SSH logon); only who may create a file there can
// take it, and nobody can open it to block it while it is held, nor while it
// does not exist. A run that dies holding it frees it as the system closes
// its handles, and one that hangs holding it is not waited for longer than
// twice the compile's limit.
#pragma once

#include <string>

// Takes the lock for the rest of the run, saying so on one line when it has
// to wait for another run. Returns an opaque handle for ReleaseRunLock, or
// null with the system's error (GetLastError) when the lock cannot be taken,
// ERROR_TIMEOUT when its holder did not finish within the wait; the run must
// not go on then. Without a base directory there is nothing to take turns
// on: the run goes on, and fails as it would have.
void* AcquireRunLock();

// AcquireRunLock for the lock file `path`, waiting at most `waitMs` for its
// holder.
void* AcquireRunLockFile(const std::wstring& path, unsigned long waitMs);

void ReleaseRunLock(void* lock);

// The line that stops a run for the error of AcquireRunLock.
std::string RunLockRefusal(unsigned long error);
