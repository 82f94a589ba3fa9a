#include <string>

#include "commands.h"

int RunRemoveCommand(const std::wstring& target) {
  (void)target;
  // Removal arrives with the remove command.
  return 1;
}
