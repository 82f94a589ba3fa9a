#include "console.h"

#include <windows.h>

#include <cstdio>

namespace {

// What the console had at start, put back by RestoreConsole: the user's
// window, and what runs in it afterwards, must not inherit our changes.
HANDLE g_consoleOutput = INVALID_HANDLE_VALUE;
DWORD g_previousMode = 0;
UINT g_previousCodePage = 0;

}  // namespace

void SetUpConsole() {
  // Zero when there is no console: then there is nothing to put back.
  g_previousCodePage = GetConsoleOutputCP();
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
  fflush(stdout);
  if (g_previousCodePage != 0 && g_previousCodePage != CP_UTF8) {
    SetConsoleOutputCP(g_previousCodePage);
  }
  g_previousCodePage = 0;
  if (g_consoleOutput == INVALID_HANDLE_VALUE) return;
  SetConsoleMode(g_consoleOutput, g_previousMode);
  g_consoleOutput = INVALID_HANDLE_VALUE;
}
