// The profiles that zelk-path's tests run it on: each starting state, and
// what zelk-path prints and leaves in the file. Run in the sandbox's code
// page 1252, which cannot hold the Chinese base directory.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "zelk_path_test_support.h"

// No handle on the profile while zelk-path runs.
inline constexpr DWORD kNotHeld = 0xFFFFFFFF;

struct ProfileStartingState {
  const char* state;
  bool exists;
  std::string before;
  // kNotHeld, or the share mode of a handle the test holds on the profile.
  DWORD heldWithShare;
  std::string after;
  std::string line;
  Closing closing;
};

std::vector<ProfileStartingState> ProfileStartingStates();
