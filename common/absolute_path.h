// A path made absolute against the current directory, as Windows resolves it.
#pragma once

#include <string>

// Long-path aware: sized from the system's answer, so no 260-character cut.
// Unchanged when it cannot be done, an empty path included.
std::wstring AbsolutePath(const std::wstring& path);
