// One changing run of zelk-plus at a time: adds and removes each load, change
// and save the map and rebuild the launcher, so two at once would lose one
// registration. The lock is a named mutex derived from the base directory (no
// lock file to go stale); a run that dies holding it frees it for the next.
#pragma once

// Takes the lock for the rest of the run, saying so on one line when it has
// to wait for another run. Returns an opaque handle for ReleaseRunLock, or
// null when the system gives no mutex (the run then goes on unlocked).
void* AcquireRunLock();

void ReleaseRunLock(void* lock);
