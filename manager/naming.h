// Names under which programs are registered: cleaned of blanks, path, shell
// and punctuation characters, and made unique against the map file.
#pragma once

#include <string>

#include "program_map.h"

// Never empty, no leading, trailing or doubled "-", no separator character.
std::wstring SanitizeName(const std::wstring& text);

// The name for a new entry of `fullPath`: from `customName` when it is not
// empty, else from the file name with a parent-folder prefix on a clash; a
// numeric suffix makes it unique. Reads `mapFile`, never writes it.
std::wstring MakeEntryName(const std::wstring& fullPath, const std::wstring& customName,
                           const std::wstring& mapFile);

// The same against a map the caller has loaded already; null stands for a map
// file that could not be read, which skips the clash checks.
std::wstring MakeEntryNameIn(const std::wstring& fullPath, const std::wstring& customName,
                             const ProgramMap* map);
