#include "out_of_memory.h"

#include <cstdio>
#include <new>

#include "console.h"

int StopForLackOfMemory() {
  try {
    RunConsoleEventAction();
  } catch (const std::bad_alloc&) {
    // What the undoing could not finish, the next run repairs.
  }
  printf("%s", kOutOfMemoryLine);
  return 1;
}
