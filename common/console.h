// Console set-up at start, the closing pause that ends every run, so a window
// opened by a double click stays readable until Enter is pressed, and putting
// the console back as it was found before the program exits.
#pragma once

// Switches the console's output code page to UTF-8; all messages are UTF-8.
// When standard output is a console, also turns on its handling of escape
// sequences so the progress bar's colours show as colours. Redirected output
// is left alone.
void SetUpConsole();

// Prints the closing prompt and waits for one character of standard input
// (end of input returns at once).
void ClosingPause();

// Puts back the output code page and the console mode that SetUpConsole
// found; call after the closing pause, right before exit.
void RestoreConsole();
