// zelk_main.cpp as the differential test calls it. It brings its own Win32
// declarations, so nothing here may include <windows.h>.
#include "zelk_arguments_test_support.h"

#include "zelk_main_test_support.h"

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
