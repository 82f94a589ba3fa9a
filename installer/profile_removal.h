// The uninstallation's share of the profile: exactly the lines zelk-path
// writes taken out, in every form it has written them (the aliases and the
// functions of earlier installs), and the profile rewritten whole or not at
// all.
#pragma once

#include <string>

#include "removal_result.h"

// `existing` without each line that is, in the profile's encoding, exactly
// one of WrittenProfileLines (ended by CR LF, LF, a lone CR or the end of
// the file); every other byte stays as it was, the byte-order mark included,
// unless nothing else is left: then `remaining` is empty. Where the user's
// lines end in a lone CR, the CR LF that the installation put after the last
// of them goes too. False when no line is zelk's.
bool ProfileWithoutZelkLines(const std::string& existing, unsigned ansiCodePage,
                             std::string& remaining);

// Prints one line (two for error 5). The profile is rewritten whole or not
// at all and stays the same file (RewriteHeldFile): a linked profile keeps
// its link and the file it leads to loses the lines. A profile that held only
// zelk's lines is left empty, never deleted.
RemovalResult RemoveProfileLines();

// The same for the profile at `path`.
RemovalResult RemoveLinesFromProfile(const std::wstring& path);
