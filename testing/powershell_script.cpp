#include "powershell_script.h"

#include "base_dir.h"
#include "powershell_test_support.h"
#include "utf8.h"

int RunPowerShellScript(const std::string& script, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-File",         script,     "-Build",
                                  ZELK_BINARY_DIR, "-BaseDir", ToUtf8(kBaseDir)};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunPowerShell(all, L"D:\\");
}
