// Starting a child process of a test or bench, with the handles it inherits,
// as CreateProcessW does; tried again, a few times, only where Wine loses the
// new process before it runs any of its code.
#pragma once

#include <windows.h>

#include <string>

// A handle to `path` that children started with inherited handles get too.
HANDLE OpenInheritable(const std::wstring& path, DWORD access, DWORD disposition);

// Start-up information that gives the child these standard handles.
STARTUPINFOW WithStandardHandles(HANDLE input, HANDLE output, HANDLE error);

// CreateProcessW with inherited handles and the caller's current folder;
// returns its result, GetLastError() holds the last failure.
BOOL StartChildProcess(const wchar_t* application, const std::wstring& commandLine, DWORD flags,
                       void* environment, STARTUPINFOW& startup, PROCESS_INFORMATION& process);
