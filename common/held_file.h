// A file that another program holds for a moment: virus scanners, indexers
// and sync tools open fresh files briefly, and another run of ours may be
// in the middle of its own write. Every open, rename or replace of a file
// that others may hold waits about a second for such a hold to end.
#pragma once

#include <string>

// For a call on `path` that failed with `error` on try number `attempt`
// (from 0): true, after a short sleep, when the failure is what a passing
// hold by another program gives (a sharing violation or access denied, on
// something that is not a folder) and the second allowed for it is not
// used up; the caller then tries again. False at once otherwise.
bool WaitAfterHeldFile(const std::wstring& path, unsigned long error, int attempt);
