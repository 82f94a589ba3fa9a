#include "powershell_test_support.h"

#include <cstdlib>

#include "unix_command.h"

int RunPowerShell(const std::vector<std::string>& arguments, const std::wstring& windowsDir) {
  const char* pwsh = std::getenv("ZELK_PWSH");
  if (!pwsh || !*pwsh) return -1;
  std::vector<std::string> argv = {"env",
                                   "POWERSHELL_TELEMETRY_OPTOUT=1",
                                   "POWERSHELL_UPDATECHECK=Off",
                                   "DOTNET_CLI_TELEMETRY_OPTOUT=1",
                                   pwsh,
                                   "-NoProfile",
                                   "-NonInteractive"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunUnixCommand(argv, windowsDir);
}
