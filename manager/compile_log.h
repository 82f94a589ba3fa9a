// The compile's log, zelk_compile.log in the base directory: what the
// compile chain writes to its standard output and error, made anew at every
// rebuild, so that a failed compile can show the compiler's own words.
#pragma once

#include <windows.h>

#include <string>

// How many of the log's last lines a warning shows, and how many bytes of
// one line.
inline constexpr size_t kLogLinesShown = 10;
inline constexpr size_t kLogLineBytes = 400;

// The log made anew and empty, as a handle the chain can inherit; null when
// it cannot be made. The caller closes it once the chain has started.
HANDLE CreateCompileLog();

// The lines a warning adds for the log: its name and its last lines; ""
// when it holds nothing.
std::string CompileLogLines();

// The last `count` lines of the log's `bytes` that hold anything, each
// indented by two spaces and ending in "\n", in UTF-8: text that is not
// UTF-8 is read in `codePage` (the OEM code page, in which cmd.exe writes to
// a file), tabs become spaces, other control characters are left out, and a
// line longer than kLogLineBytes is cut.
std::string LastLogLines(const std::string& bytes, size_t count, unsigned codePage);
