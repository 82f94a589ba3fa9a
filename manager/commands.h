// The commands of zelk-plus. Each prints its own messages and returns the
// exit code; the caller adds the one closing pause of the run.
#pragma once

#include <string>
#include <vector>

#include "exit_status.h"

// zelk-plus's own exit codes, after the shared ones.
enum ManagerExitStatus {
  // The map was changed, or for --rebuild read, but zelk.exe could not be
  // rebuilt: the launcher does not know the registered programs yet.
  kExitLauncherNotRebuilt = kExitFailure + 1,
};

// Lists the registered programs in map order.
int RunListCommand();

// Registers `exePath`; `options` are the arguments after it (--name/-n).
int RunAddCommand(const std::wstring& exePath, const std::vector<std::wstring>& options);

// Removes every entry named `target` (ASCII case folded).
int RunRemoveCommand(const std::wstring& target);

// Rebuilds zelk.exe from the map as it is, an empty or missing one too.
int RunRebuildCommand();
