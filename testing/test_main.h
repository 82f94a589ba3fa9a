// How every test program runs its tests. GoogleTest ends a run in which a
// test skipped, and none failed, with 0, and ctest would report it as passed;
// here it ends with kSkippedExitCode, which each ctest entry maps to
// "Skipped" through SKIP_RETURN_CODE.
#pragma once

inline constexpr int kSkippedExitCode = 77;

// GoogleTest's set-up and run of the selected tests; the program's exit code.
int RunTests(int argc, char** argv);
