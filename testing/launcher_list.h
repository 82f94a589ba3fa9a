// What zelk with no argument prints: the count, then each name padded to the
// widest name plus two columns and its path, or the hint for an empty map.
#pragma once

#include <string>
#include <vector>

#include "program_map.h"

// `nameColumns[i]` is how many console columns map[i].name takes.
std::string LauncherList(const ProgramMap& map, const std::vector<int>& nameColumns);

// For names that take one column per UTF-16 unit.
std::string LauncherList(const ProgramMap& map);
