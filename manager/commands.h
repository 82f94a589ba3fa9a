// The commands of zelk-plus. Each prints its own messages and returns the
// exit code; the caller adds the one closing pause of the run.
#pragma once

#include <string>
#include <vector>

// Lists the registered programs in map order.
int RunListCommand();

// Registers `exePath`; `options` are the arguments after it (--name/-n).
int RunAddCommand(const std::wstring& exePath, const std::vector<std::wstring>& options);

// Removes every entry named `target` (ASCII case folded).
int RunRemoveCommand(const std::wstring& target);
