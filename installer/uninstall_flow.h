// The uninstallation run: the banner, the base directory taken off the user's
// Path, the zelk lines and the completion line of the user's guide taken out
// of the PowerShell profiles, the rule and the closing text, which also says
// that the base directory stays.
#pragma once

#include "removal_result.h"

// Returns the exit code: 1 when a step failed, else 0.
int RunUninstallation();

// What follows the rule.
enum class RemovalClosing {
  kRemoved,     // a step took something out and none failed
  kNothing,     // nothing of zelk's was there
  kIncomplete,  // a step failed: see its line above
};

RemovalClosing ChooseRemovalClosing(RemovalResult path, RemovalResult profile);
