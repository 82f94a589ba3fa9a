// Rebuilding zelk.exe with g++ through cmd.exe, and the progress line the
// add and remove commands draw around it.
#pragma once

// True when the compile ended with exit code 0 within the wait.
bool RebuildLauncher();

// Draws the progress line for `current` of `total` with a UTF-8 `label`.
void ShowProgress(int current, int total, const char* label);
