// The steps that zelk-plus's changing commands share, each printing its own
// lines in the command's flow.
#pragma once

#include "program_map.h"

// The first step of a changing run, before anything is changed: the repair
// of what ended runs left (launcher_repair.h), and its line. `map` as
// RepairLauncher takes it.
void RepairFirst(const ProgramMap* map);
