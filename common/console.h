// Console set-up at start, the closing pause that ends every run, so a window
// opened by a double click stays readable until Enter is pressed, and putting
// the console back as it was found before the program exits.
#pragma once

// Switches the console's output code page to UTF-8; all messages are UTF-8.
// When standard output is a console, also turns on its handling of escape
// sequences so the progress bar's colours show as colours. Redirected output
// is left alone. Installs a console control handler that puts the console
// back before Ctrl+C, Ctrl+Break or closing the window ends the process.
void SetUpConsole();

// Prints the closing prompt and, when standard output is a console, waits
// for one character of standard input (end of input returns at once).
void ClosingPause();

// Whether the progress bar must be drawn without escape sequences: when
// standard output is a console that refused to handle them (the legacy
// console), they would show as text.
bool EscapesShowAsText(bool outputIsConsole, bool escapesAccepted);

// As decided by SetUpConsole for this run's standard output.
bool OutputShowsEscapesAsText();

// What the console control handler that SetUpConsole installs does for an
// event (Ctrl+C, Ctrl+Break, closing the window, logoff, shutdown): runs the
// event action, if one is set, puts the console back as RestoreConsole does
// and returns false, so the system's default handling goes on and ends the
// process with the exit code Windows gives it. An action that runs out of
// memory ends with the line of out_of_memory.h, as the programs' top level.
bool HandleConsoleEvent(unsigned long event);

// A step for the handler to take first, on the handler's own thread, while
// work is under way that must not be cut off halfway; null for none. It must
// end well within the five seconds Windows gives a closing window.
void SetConsoleEventAction(void (*action)());

// Runs the event action, if one is set, on this thread and only once, as an
// event would: for a run that must stop early for another cause.
void RunConsoleEventAction();

// Puts back the output code page and the console mode that SetUpConsole
// found; call after the closing pause, right before exit.
void RestoreConsole();
