// The installation run: the banner, the target directory checked and made
// absolute, the Path step, the profile step, the rule and the closing text
// that says whether anything changed (neither line when the profile should
// have got the lines and did not), then a note when PowerShell's execution
// policy would keep the profile from running.
#pragma once

#include <string>

// `target` as the user typed it; returns the exit code (1 when it is not an
// existing directory, or when the Path value would read it as another one).
int RunInstallation(const std::wstring& target);
