// The profiles that zelk-path's tests run it on: each starting state, what
// zelk-path prints and leaves in the file, and which functions PowerShell
// then finds there. Run in the sandbox's code page 1252, which cannot hold
// the Chinese base directory.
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
  // The functions in the resulting profile, in its order, then its aliases,
  // as testing/read_profile.ps1 reports them.
  std::vector<std::string> functions;
};

std::vector<ProfileStartingState> ProfileStartingStates();

// The report line of a zelk function that runs `program` in the base
// directory with the arguments it was given.
std::string RunsFromBase(const std::string& name, const std::string& program);

// The report line of a zelk alias of `program` in the base directory.
std::string CallsFromBase(const std::string& name, const std::string& program);
