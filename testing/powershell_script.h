// A test's PowerShell script, run against the programs installed in the
// sandbox: it gets -Build (this build tree) and -BaseDir (the base
// directory), which testing/powershell_e2e_support.ps1 needs, then
// `arguments`; its checks print what failed.
#pragma once

#include <string>
#include <vector>

// The script's exit code, 0 when every check held; `script` is a Linux path.
int RunPowerShellScript(const std::string& script, const std::vector<std::string>& arguments);
