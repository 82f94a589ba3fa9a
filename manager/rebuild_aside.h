// The launcher moved out of the compiler's way during a rebuild. Windows lets
// a running image be renamed but neither deleted nor opened for writing, so
// while any program started through zelk runs, the linker cannot replace
// zelk.exe; renamed within the base directory, the running copy goes on and
// the new one takes its name. A rebuild that gives no new launcher puts the
// old one back; after a good rebuild the copies set aside before it are
// deleted, and one still running is left for a later one.
#pragma once

#include <string>

// Moves zelk.exe to an unused aside name in the base directory; returns the
// aside path, or "" when it cannot be moved (the rebuild then goes on as it
// would have) or is a folder. Without a whole zelk.exe, the aside copy that a killed run
// left (AsideCopyToPutBack) is returned instead, for a failed rebuild to put
// back.
std::wstring MoveLauncherAside();

// The whole aside copy that the launcher's record names; else the whole one
// most lately built; "" when there is none.
std::wstring AsideCopyToPutBack();

// Makes the aside copy zelk.exe again, over whatever the rebuild left.
// Both moves wait a moment for a hold by another program to pass, as the
// map's saves do.
void PutLauncherBack(const std::wstring& aside);

// Deletes every aside copy that is no longer running, but for `newest`, the
// launcher that a good rebuild replaced: an antivirus may still take the new
// one away a moment later, and the next rebuild that fails puts it back.
void RemoveOlderAsideCopies(const std::wstring& newest);

// Deletes a zelk.exe that can be read but is no whole image, as a link ended
// halfway leaves it; true when it did.
bool RemoveUnfinishedLauncher();
