// The exit codes both programs return, by name; a program adds its own after
// the shared ones.
#pragma once

enum ExitStatus {
  kExitSuccess = 0,
  // An error that stopped the command.
  kExitFailure = 1,
};
