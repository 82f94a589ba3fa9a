#include "console.h"

#include <windows.h>

#include <cstdio>

void SetUpConsole() { SetConsoleOutputCP(CP_UTF8); }

void ClosingPause() {
  printf("\n按 Enter 键退出...");
  fflush(stdout);
  getchar();
}
