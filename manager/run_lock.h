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
// twice the compile's limit; each holder in a queue of runs gets that time.
#pragma once

#include <string>

// Takes the lock for the rest of the run, saying so on one line when it has
// to wait for another run. Returns an opaque handle for ReleaseRunLock, or
// null with the system's error (GetLastError) when the lock cannot be taken,
// ERROR_TIMEOUT when its holder did not finish within the wait, and
// ERROR_DELETE_PENDING when a released lock stayed open in another program
// for as long; the run must not go on then. Without a base directory there
// is nothing to take turns on: the run goes on, and fails as it would have.
void* AcquireRunLock();

// AcquireRunLock for the lock file `path`, waiting at most `waitMs` for each
// holder.
void* AcquireRunLockFile(const std::wstring& path, unsigned long waitMs);

void ReleaseRunLock(void* lock);

// The line that stops a run for the error of AcquireRunLock.
std::string RunLockRefusal(unsigned long error);

// How a waiting run tells one holder from the next. The file cannot be read
// while it is held, and NTFS gives a file re-created under the same name
// within 15 seconds the old one's creation time, so each holder stamps the
// moment it took the lock on the file as its creation and last write time,
// which anyone who may list the folder can read. The file's own identity
// tells the rest where the stamp cannot be written.
struct RunLockHolder {
  bool known = false;  // false when the holder could not be read
  unsigned long volume = 0;
  unsigned long long index = 0;
  unsigned long long created = 0;
  unsigned long long written = 0;
};

// What a waiting run met: nothing yet, a run holding the lock, a lock file
// that exists and cannot be opened (released, but still open in another
// program, as an antivirus, an indexer or a backup agent keeps it: Windows
// refuses every open of it with ERROR_ACCESS_DENIED until that program lets
// go), or a refusal without a lock file.
enum class RunLockState { kNone, kHeld, kOpenElsewhere, kRefused };

// The wait so far, kept by the waiting run between attempts.
struct RunLockWait {
  RunLockState state = RunLockState::kNone;
  RunLockHolder holder;
  unsigned long long since = 0;  // when `state`, or its holder, was first met
  bool saidHeld = false;
  bool saidOpenElsewhere = false;
  bool clearedReadOnly = false;
};

// One refused open of the lock file.
struct RunLockRefused {
  unsigned long error = 0;
  // The attributes of what is at the lock's path, or INVALID_FILE_ATTRIBUTES
  // when nothing is.
  unsigned long found = 0;
  RunLockHolder holder;        // read when the open was refused as held
  unsigned long long now = 0;  // milliseconds
};

enum class RunLockStep {
  kWait,              // try again shortly
  kSayHeld,           // say that the run waits for another run, then wait
  kSayOpenElsewhere,  // say that another program has the lock open, then wait
  kClearReadOnly,     // take a lock file left read-only: clear the attribute
  kStop,              // give up with `error`
};

// What a run waiting at most `waitMs` for each holder does after `refused`.
RunLockStep NextRunLockStep(const RunLockRefused& refused, unsigned long waitMs, RunLockWait& wait,
                            unsigned long& error);
