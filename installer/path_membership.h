// Whether a directory is on a Path list, judged entry by entry as Windows
// looks programs up: a longer name that merely begins with the directory does
// not count, a `;` inside double quotes belongs to its entry, and quotes, one
// trailing backslash and letter case make no difference. An entry that exists
// counts when it is the same folder (volume and file identity), however it is
// spelt: short names, forward slashes, doubled backslashes, a `\\?\` prefix.
// A drive-relative entry such as `D:` follows the current folder, so it only
// ever counts by its text.
#pragma once

#include <string>
#include <vector>

// The entries of a `;`-separated list as the program search reads them:
// split outside double quotes, the quotes removed, empty entries left out.
std::vector<std::wstring> PathEntries(const std::wstring& pathList);

// The list cut at each `;` outside double quotes, exactly as written: quotes
// kept, empty pieces too, so that joining them with `;` gives the list back.
std::vector<std::wstring> PathSegments(const std::wstring& pathList);

// True when one entry of `pathList` names `directory`. %NAME% references are
// expanded only when `expands` (REG_EXPAND_SZ and the inherited Path); Windows
// takes a REG_SZ value as it stands.
bool PathListHas(const std::wstring& pathList, const std::wstring& directory, bool expands = true);
