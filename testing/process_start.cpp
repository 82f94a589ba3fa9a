#include "process_start.h"

namespace {

// Wine's loader places the shared user data page at a fixed address in each
// new process; now and then (about one start in 5,000 with many at once) the
// kernel's address-space randomisation has put a mapping there first, the
// child ends with "failed to map the shared user data" before it reports to
// the wineserver, and CreateProcessW fails with ERROR_INTERNAL_ERROR. No code
// of the child has run then, so starting it again is safe.
const int kStartAttempts = 3;

}  // namespace

BOOL StartChildProcess(const wchar_t* application, const std::wstring& commandLine, DWORD flags,
                       void* environment, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
  BOOL started = FALSE;
  for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
    std::wstring mutableLine = commandLine;
    started = CreateProcessW(application, &mutableLine[0], nullptr, nullptr, TRUE, flags,
                             environment, nullptr, &startup, &process);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  return started;
}
