// What --check says of the profile: configured where PowerShell gets both
// zelk and zelk-plus from it, through zelk's lines (of this install or an
// earlier one) or the user's own, in profile.ps1 or in the current host's
// profile that runs after it. A file that exists without them, or cannot be
// read, is not configured. Reads only.
#pragma once

#include <string>

bool DefinesZelkCommands(const std::wstring& profileText, const std::wstring& hostText);

// The same for the user's profile files; false when the Documents folder
// cannot be had.
bool IsProfileConfigured();
