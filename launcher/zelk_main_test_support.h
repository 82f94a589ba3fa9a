// Test support: the launcher's one source compiled into a test or a bench.
// Its entry point is renamed, so that the program keeps its own, and the
// table the generated data source would give it is one entry that no lookup
// finds, or, at a test's asking, whose lookup runs out of memory. The
// launcher brings its own Win32 declarations, so a file that includes this
// one cannot include <windows.h>; only one file of a program may include it.
#pragma once

#define wmain ZelkMain
#include "zelk_main.cpp"  // NOLINT(bugprone-suspicious-include): the launcher is one file
#undef wmain

const ExeEntry g_exeMap[] = {{L"x", L"x.exe"}};
const int g_exeCount = 1;
const wchar_t* FindExe(const wchar_t*) { return nullptr; }
// Set by a test, the lookup runs out of memory, as the generated one does
// when its vector cannot grow: an allocation no system can give.
bool g_fuzzyFindFails = false;
void* volatile g_fuzzyFindBlock = nullptr;
std::vector<const ExeEntry*> FuzzyFind(const wchar_t*) {
  if (g_fuzzyFindFails) g_fuzzyFindBlock = ::operator new(static_cast<size_t>(-1) / 2);
  return {};
}
