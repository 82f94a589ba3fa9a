#include "console.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "out_of_memory.h"

namespace {

// What the console had at start, put back by RestoreConsole: the user's
// window, and what runs in it afterwards, must not inherit our changes.
// Also read by the control handler, which runs on a thread of its own; it
// only ever puts back the same values, so the two cannot disagree.
HANDLE g_consoleOutput = INVALID_HANDLE_VALUE;
DWORD g_previousMode = 0;
UINT g_previousCodePage = 0;
bool g_escapesAsText = false;
// Set and cleared by the main thread, read by the handler's.
std::atomic<void (*)()> g_eventAction{nullptr};

void PutConsoleBack() {
  if (g_previousCodePage != 0 && g_previousCodePage != CP_UTF8) {
    SetConsoleOutputCP(g_previousCodePage);
  }
  if (g_consoleOutput != INVALID_HANDLE_VALUE) SetConsoleMode(g_consoleOutput, g_previousMode);
}

BOOL WINAPI OnConsoleEvent(DWORD event) { return HandleConsoleEvent(event) ? TRUE : FALSE; }

}  // namespace

bool EscapesShowAsText(bool outputIsConsole, bool escapesAccepted) {
  return outputIsConsole && !escapesAccepted;
}

bool OutputShowsEscapesAsText() { return g_escapesAsText; }

bool HandleConsoleEvent(unsigned long) {
  void (*action)() = g_eventAction.load();
  // Nothing above the handler's thread would catch it: the runtime would
  // abort the process with its own text.
  try {
    if (action) action();
  } catch (const std::bad_alloc&) {
    printf("%s", kOutOfMemoryLine);
    fflush(stdout);
  }
  // Ctrl+C, Ctrl+Break or a closing window ends the process in the default
  // handler, which would skip RestoreConsole.
  PutConsoleBack();
  return false;
}

void SetConsoleEventAction(void (*action)()) { g_eventAction.store(action); }

void RunConsoleEventAction() {
  // Taken, so that an event coming meanwhile does not run it a second time.
  void (*action)() = g_eventAction.exchange(nullptr);
  if (action) action();
}

void SetUpConsole() {
  // Installed before anything is changed, so no moment is left uncovered.
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Zero when there is no console: then there is nothing to put back.
  g_previousCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Fails for a file or a pipe: then nothing is changed.
  const bool isConsole = GetConsoleMode(output, &mode) != 0;
  // The legacy console refuses escape-sequence handling.
  const bool accepted =
      isConsole && SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  g_escapesAsText = EscapesShowAsText(isConsole, accepted);
  if (accepted) {
    g_previousMode = mode;
    g_consoleOutput = output;
  }
}

void ClosingPause() {
  printf("\n按 Enter 键退出...");
  fflush(stdout);
  // Output into a file or pipe: nobody sees the prompt, so nobody answers it.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) getchar();
}

void RestoreConsole() {
  fflush(stdout);
  PutConsoleBack();
  g_previousCodePage = 0;
  g_consoleOutput = INVALID_HANDLE_VALUE;
}
