// The repair that a changing run of zelk-plus does first, whatever ended the
// runs before it (a kill, a closed window, a failed compile): the launcher
// comes back whole and in step with the map. What was left aside or half
// written is put right; given the map, a launcher that does not know exactly
// its entries is rebuilt from it; the temporaries of ended runs go.
#pragma once

#include <string>

#include "program_map.h"

// Does the repair and returns the one line that says what it repaired, ""
// when there was nothing to do. `map` is the map the run read, for a run that
// will not rebuild the launcher itself; null where it will, or where the map
// could not be read.
std::string RepairLauncher(const ProgramMap* map);
