// The clock and the timed run that the benchmarks share: a run is one
// CreateProcessW and a wait from the bench's own long-lived process, its
// input NUL and its output to a file, so neither Wine's start-up nor the
// Linux side is in the figure.
#pragma once

#include <string>

// Milliseconds on the performance counter.
double NowMs();

// Milliseconds from the start of `commandLine` to its exit, its output in
// `outputFile`; -1 when it cannot start or does not end with exit code
// `expectedCode`. `application` is CreateProcessW's, null to take it from
// the command line.
double TimedRunMs(const wchar_t* application, const std::wstring& commandLine,
                  const std::wstring& outputFile, unsigned long expectedCode = 0);
