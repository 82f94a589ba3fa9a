// The installation run: the banner, the target directory checked and made
// absolute, the Path step, the profile step, the rule and the closing text
// that says whether anything changed or what is still missing, then a note
// when PowerShell's execution policy would keep the profile from running.
#pragma once

#include <string>

#include "profile_addition.h"
#include "user_path.h"

// `target` as the user typed it; returns the exit code (kExitFailure when it
// is not an existing directory, or when the Path value would read it as
// another one).
int RunInstallation(const std::wstring& target);

// What follows the rule.
enum class ClosingText {
  kCompleted,         // a step changed something
  kAlreadyInstalled,  // neither step had anything to do
  kIncomplete,        // nothing changed and a step failed: see its line above
  kNone,              // no profile made; the execution policy note says why
};

ClosingText ChooseClosing(PathResult path, ProfileResult profile);
