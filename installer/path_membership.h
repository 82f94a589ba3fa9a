// Whether a directory is on a Path list, judged entry by entry as Windows
// looks programs up: a longer name that merely begins with the directory does
// not count, while quotes, %NAME% references, one trailing backslash and
// letter case make no difference. Also reads the Path this process inherited.
#pragma once

#include <string>

// True when one entry of the `;`-separated `pathList` names `directory`.
bool PathListHas(const std::wstring& pathList, const std::wstring& directory);

// The process's own "Path" variable at any length; "" when it is missing.
std::wstring ReadInheritedPath();
