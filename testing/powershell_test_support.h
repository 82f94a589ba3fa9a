// PowerShell 7 for the tests: the Linux pwsh named by ZELK_PWSH, run from a
// test under Wine, without profile and without prompts, and with its update
// check and telemetry off.
#pragma once

#include <string>
#include <vector>

// The exit code of `pwsh -NoProfile -NonInteractive arguments...`, run in the
// Linux folder that holds the Windows folder `windowsDir`; -1 when ZELK_PWSH
// is not set or pwsh cannot be started.
int RunPowerShell(const std::vector<std::string>& arguments, const std::wstring& windowsDir);
