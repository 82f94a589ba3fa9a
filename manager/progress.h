// The progress line the add and remove commands draw around a rebuild.
#pragma once

#include <string>

// Draws the progress line for `current` of `total` with a UTF-8 `label`;
// in ASCII without escape sequences on a console that cannot show them.
void ShowProgress(int current, int total, const char* label);

// The bytes ShowProgress writes: no line feed, so the next line draws over it.
std::string ProgressLine(int current, int total, const char* label);

// The same bar in ASCII without escape sequences, for a console that cannot
// show them.
std::string ProgressLineWithoutEscapes(int current, int total, const char* label);
