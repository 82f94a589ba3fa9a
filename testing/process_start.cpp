#include "process_start.h"

namespace {

// Wine maps the shared user data page at 0x7ffe0000 in each new process.
// Without Wine's preloader to reserve that range, the kernel may have put the
// loader's heap there first: it starts at a random place up to 1 GiB above
// the loader at 0x7d000000. Then the child ends with "failed to map the
// shared user data" before it reports to the wineserver, and CreateProcessW
// fails with ERROR_INTERNAL_ERROR; about one start in 5,000. None of the
// child's code has run, so starting it again is safe.
const int kStartAttempts = 3;

}  // namespace

HANDLE OpenInheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

STARTUPINFOW WithStandardHandles(HANDLE input, HANDLE output, HANDLE error) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  return startup;
}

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
