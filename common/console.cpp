#include "console.h"

#include <windows.h>

#include <cstdio>

namespace {

// The output mode found at start, put back by RestoreConsole.
HANDLE g_consoleOutput = INVALID_HANDLE_VALUE;
DWORD g_previousMode = 0;

}  // namespace

void SetUpConsole() {
  SetConsoleOutputCP(CP_UTF8);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Fails for a file or a pipe: then nothing is changed.
  if (!GetConsoleMode(output, &mode)) return;
  if (SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    g_consoleOutput = output;
    g_previousMode = mode;
  }
}

void ClosingPause() {
  printf("\n按 Enter 键退出...");
  fflush(stdout);
  getchar();
}

void RestoreConsole() {
  if (g_consoleOutput == INVALID_HANDLE_VALUE) return;
  fflush(stdout);
  SetConsoleMode(g_consoleOutput, g_previousMode);
  g_consoleOutput = INVALID_HANDLE_VALUE;
}
