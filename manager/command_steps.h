// The steps that zelk-plus's changing commands (add, remove, rebuild) share,
// each printing its own lines in the command's flow.
#pragma once

#include <string>

#include "program_map.h"

// The first step of a changing run, before anything is changed: the repair
// of what ended runs left (launcher_repair.h), and its line. `map` as
// RepairLauncher takes it.
void RepairFirst(const ProgramMap* map);

// The map read for a command that writes from it; prints nothing. A missing
// or empty map file is an empty map, the state before the first
// registration (`read` false then); false when the file has content that
// cannot all be read whole.
bool ReadMapToUpdate(ProgramMap& map, bool& read);

// The compile with its bar and what the user is told of it: on success the
// bar at its end; on failure the warning, the lines of why, and the command
// to run by hand, with where and with which g++. True when zelk.exe was
// rebuilt.
bool CompileStep();
