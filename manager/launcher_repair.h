// The repair that a changing run of zelk-plus does first, whatever ended the
// runs before it (a kill, a closed window, a failed compile): the launcher
// comes back whole and in step with the map. What was left aside or half
// written is put right; given the map, a launcher that does not know exactly
// its entries, or of which nothing says so, is rebuilt from it; the
// temporaries of ended runs go. Something else under the launcher's name is
// the user's: it is named, and neither moved nor rebuilt over.
#pragma once

#include <string>

#include "launcher_record.h"
#include "program_map.h"

// Does the repair and returns the one line that says what it repaired, ""
// when there was nothing to do. `map` is the map the run read, for a run that
// will not rebuild the launcher itself; null where it will, or where the map
// could not be read.
std::string RepairLauncher(const ProgramMap* map);

// What was read of zelk.exe and its record.
struct LauncherReading {
  unsigned long attributes;  // GetFileAttributesW's answer
  unsigned long imageError;  // ReadWholeFile's, 0 with `image`
  std::string image;
  unsigned long recordError;  // ReadLauncherRecord's, 0 with `record`
  std::string record;
};

LauncherReading ReadLauncher();

// The verdict on the launcher read so, for the data source `table` of a map
// that is `mapEmpty` or not. A read that fails tells nothing, so the
// launcher is unknown; one that is missing knows no entries.
LauncherVerdict JudgeLauncher(const LauncherReading& reading, const std::string& table,
                              bool mapEmpty);
