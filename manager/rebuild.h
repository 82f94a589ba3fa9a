// Rebuilding zelk.exe with g++ through cmd.exe, and the progress line the
// add and remove commands draw around it.
#pragma once

#include <string>

// True when the compile ended with exit code 0 within the wait and left a
// zelk.exe that can be read. The old launcher is set aside meanwhile (see
// rebuild_aside.h) and is back when the result is false. Prints one line
// only when the compiler cannot be started at all.
bool RebuildLauncher();

// The command line that runs the compile through `interpreter` (cmd.exe).
std::wstring CompileCommandLine(const std::wstring& interpreter);

// Draws the progress line for `current` of `total` with a UTF-8 `label`;
// without escape sequences on a console that cannot show them.
void ShowProgress(int current, int total, const char* label);

// The bytes ShowProgress writes: no line feed, so the next line draws over it.
std::string ProgressLine(int current, int total, const char* label);

// The same bar without escape sequences, for a console that cannot show them.
std::string ProgressLineWithoutEscapes(int current, int total, const char* label);
