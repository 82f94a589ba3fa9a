// Console set-up at start and the closing pause that ends every run, so a
// window opened by a double click stays readable until Enter is pressed.
#pragma once

// Switches the console's output code page to UTF-8; all messages are UTF-8.
void SetUpConsole();

// Prints the closing prompt and waits for one character of standard input
// (end of input returns at once).
void ClosingPause();
