// The lines zelk-path writes into the profile, CR LF included: for each of
// zelk and zelk-plus an alias of the program's full path in the base
// directory, so that a call hands the program exactly what a direct call
// would (a function's @args would rebind `--`, `-name:value` and `a,b`),
// and which outranks a function of earlier installs. With `ascii`, each
// non-ASCII character of the path is written as $([char]0xHHHH), which reads
// the same in every code page.
#pragma once

#include <string>
#include <vector>

// The line written now:
// Set-Alias -Name NAME -Value "<base>\NAME.exe" -ErrorAction SilentlyContinue.
// An alias of that name that is read-only, constant or AllScope (made by a
// profile that runs first, or in a form not read here) stays, and PowerShell
// shows no error at start; SilentlyContinue is understood by every version,
// Ignore only from 3.0 on.
std::wstring ProfileAliasLine(const std::wstring& name, bool ascii);

// The alias line as the previous installs wrote it, without -ErrorAction.
std::wstring ProfileEarlierAliasLine(const std::wstring& name, bool ascii);

// The line that earlier installs wrote for `name`:
// function NAME { & "<base>\NAME.exe" @args }.
std::wstring ProfileFunctionLine(const std::wstring& name, bool ascii);

// Every line zelk-path has written into a profile, without its line end: for
// each of zelk and zelk-plus the alias, the earlier alias and the function,
// each with the base directory as it is and in the ASCII form.
std::vector<std::wstring> WrittenProfileLines();
