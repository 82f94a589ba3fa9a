// zelk_main.cpp as the differential test calls it. It brings its own Win32
// declarations, so nothing here may include <windows.h>.
#include "zelk_arguments_test_support.h"

#define wmain ZelkMainForTests
#include "zelk_main.cpp"  // NOLINT(bugprone-suspicious-include)
#undef wmain

const ExeEntry g_exeMap[] = {{L"", L""}};
const int g_exeCount = 0;

const wchar_t* FindExe(const wchar_t*) { return nullptr; }

std::vector<const ExeEntry*> FuzzyFind(const wchar_t*) { return {}; }

std::vector<std::wstring> ZelkArguments(const std::wstring& line) {
  std::vector<wchar_t> value(line.size() + 1);
  const wchar_t* c = SkipProgramName(line.c_str(), value.data());
  std::vector<std::wstring> arguments;
  arguments.emplace_back(value.data());
  while (*c) {
    c = SkipArgument(c, value.data());
    arguments.emplace_back(value.data());
  }
  return arguments;
}

std::wstring ZelkTail(const std::wstring& line, int count) {
  return ArgumentsAfter(line.c_str(), count);
}
