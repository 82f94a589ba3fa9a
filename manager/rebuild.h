// Rebuilding zelk.exe with g++ through cmd.exe, and the progress line the
// add and remove commands draw around it.
#pragma once

#include <string>

// True when the compile ended with exit code 0 within the wait. Prints one
// line only when the compiler cannot be started at all.
bool RebuildLauncher();

// Draws the progress line for `current` of `total` with a UTF-8 `label`.
void ShowProgress(int current, int total, const char* label);

// The bytes ShowProgress writes: no line feed, so the next line draws over it.
std::string ProgressLine(int current, int total, const char* label);
