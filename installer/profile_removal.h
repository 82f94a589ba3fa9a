// The uninstallation's share of the profile: exactly the lines zelk-path
// writes taken out, in every form it has written them (the aliases and the
// functions of earlier installs), and the profile rewritten whole or not at
// all.
#pragma once

#include <string>
#include <vector>

#include "removal_result.h"

// `existing` without each line that is, in the profile's encoding, exactly
// one of WrittenProfileLines (ended by CR LF, LF, a lone CR or the end of
// the file); every other byte stays as it was, the byte-order mark included,
// unless nothing else is left: then `remaining` is empty. Where the user's
// lines end in a lone CR, the CR LF that the installation put after the last
// of them goes too. False when no line is zelk's.
bool ProfileWithoutZelkLines(const std::string& existing, unsigned ansiCodePage,
                             std::string& remaining);

// The same for any `lines`, each without its line end.
bool ProfileWithoutLines(const std::string& existing, unsigned ansiCodePage,
                         const std::vector<std::wstring>& lines, std::string& remaining);

// Every line the user's guide has given for loading zelk's completion into
// PowerShell, exactly as printed there: a user who followed it has one of
// them in a profile, and once the base directory is gone it fails or warns
// in every PowerShell window.
std::vector<std::wstring> CompletionLines();

// Prints one line (two for error 5) for profile.ps1, and one more for each
// profile from which a completion line was taken out: zelk's lines and the
// completion line come out of profile.ps1, the completion line alone out of
// the console host's profile of Windows PowerShell and of PowerShell 7.
// Each profile is rewritten whole or not at all and stays the same file
// (RewriteHeldFile): a linked profile keeps its link and the file it leads to
// loses the lines. A profile that held only such lines is left empty, never
// deleted.
RemovalResult RemoveProfileLines();

// The same for profile.ps1 at `path` alone.
RemovalResult RemoveLinesFromProfile(const std::wstring& path);
