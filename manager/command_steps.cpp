#include "command_steps.h"

#include <cstdio>
#include <string>

#include "launcher_repair.h"

void RepairFirst(const ProgramMap* map) {
  const std::string line = RepairLauncher(map);
  printf("%s", line.c_str());
}
