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
// would have). Without a zelk.exe, the newest aside copy that a killed run
// left is returned instead, for a failed rebuild to put back.
std::wstring MoveLauncherAside();

// Makes the aside copy zelk.exe again, over whatever the rebuild left.
// Both moves wait a moment for a hold by another program to pass, as the
// map's saves do.
void PutLauncherBack(const std::wstring& aside);

// Deletes every aside copy that is no longer running, but for `newest`, the
// launcher that a good rebuild replaced: an antivirus may still take the new
// one away a moment later, and the next rebuild that fails puts it back.
void RemoveOlderAsideCopies(const std::wstring& newest);

// 0 when zelk.exe is there and can be opened for reading, else the system's
// error: an antivirus may take a fresh launcher away the moment the compiler
// has written it.
unsigned long LauncherReadError();
