// The launcher's data source zelk_data.cpp: the table of names and paths and
// the two lookups FindExe and FuzzyFind, generated whole from the map.
#pragma once

#include <string>

#include "program_map.h"

// The file's text for `map`, CR LF line ends.
std::string FormatDataSource(const ProgramMap& map);

// Replaces the file at `path`; on false the old file is whole.
bool WriteDataSource(const std::wstring& path, const ProgramMap& map);

// Replaces the file at `path` with `text`, FormatDataSource's for a map.
bool WriteDataSourceText(const std::wstring& path, const std::string& text);
