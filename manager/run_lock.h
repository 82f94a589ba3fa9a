// One changing run of zelk-plus at a time: adds and removes each load, change
// and save the map and rebuild the launcher, so two at once would lose one
// registration. The lock is a named mutex derived from the base directory (no
// lock file to go stale); a run that dies holding it frees it for the next.
#pragma once

#include <string>

// Takes the lock for the rest of the run, saying so on one line when it has
// to wait for another run. Every user of the machine may wait on the lock, so
// elevated and normal runs take turns too. Returns an opaque handle for
// ReleaseRunLock, or null with the system's error (GetLastError) when the
// lock cannot be taken; the run must not go on then.
void* AcquireRunLock();

void ReleaseRunLock(void* lock);

// The name of the lock's mutex.
std::wstring RunLockName();
