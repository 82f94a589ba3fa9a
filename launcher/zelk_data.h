// The launcher's table of programs, defined by the generated zelk_data.cpp,
// which includes only this header, <cwchar> and <algorithm>: so this header
// brings in what that file uses besides them (std::vector, std::wstring,
// towlower) and nothing more, because every add and remove recompiles both.
// zelk_main.cpp needs only std::vector and defines ZELK_MAIN_SOURCE first,
// which leaves out <string>, a tenth of a second of every rebuild.
// The table and both lookups are written by WriteDataSource in
// manager/data_source.cpp; change them there.
#pragma once

#include <cwchar>
#include <vector>
#ifndef ZELK_MAIN_SOURCE
#include <cwctype>
#include <string>
#endif

struct ExeEntry {
  const wchar_t* name;
  const wchar_t* path;
};

// The entries in map order, and how many there are.
extern const ExeEntry g_exeMap[];
extern const int g_exeCount;

// The path of the first entry whose name equals `name` (_wcsicmp), or nullptr.
const wchar_t* FindExe(const wchar_t* name);

// The entries whose name contains `partial`, both lowered by towlower.
std::vector<const ExeEntry*> FuzzyFind(const wchar_t* partial);
