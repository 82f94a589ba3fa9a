// The entry point of the end-to-end test programs. They test the programs
// that ctest's fixtures stage in the sandbox; run by hand in a sandbox that
// holds none, they would fail case by case, so they stop at once instead and
// say how to stage them.
#include <windows.h>

#include <cstdio>
#include <string>

#include "e2e_support.h"
#include "test_main.h"

int main(int argc, char** argv) {
  const std::wstring staged = std::wstring(kStageDir) + L"\\zelk-plus.exe";
  if (GetFileAttributesW(staged.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr,
                 "nothing is staged in this sandbox (no D:\\stage\\zelk-plus.exe); stage it and "
                 "keep the sandbox running with:\n"
                 "  ctest --preset ci -R \"sandbox_(install|compiler)\" -FS sandbox -FC sandbox\n");
    return 1;
  }
  return RunTests(argc, argv);
}
