// A handle let go of after a moment, as another program lets go of a file it
// held: for the tests of code that waits for such a hold to pass.
#pragma once

#include <windows.h>

// Closes `handle` after `milliseconds` on a thread of its own; returns that
// thread, for the test to wait for and close, or nullptr when it cannot start.
HANDLE CloseLater(HANDLE handle, DWORD milliseconds);
