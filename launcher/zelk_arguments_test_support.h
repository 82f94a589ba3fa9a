// Test support: the launcher's reading of its own command line, for the
// end-to-end test that holds it against the C runtime's argv. The launcher's
// source is compiled into zelk_arguments_test_support.cpp through
// zelk_main_test_support.h; its unit tests are in zelk_main_test.cpp.
#pragma once

#include <string>
#include <vector>

// The arguments of `line` as zelk finds them, by the C runtime's rules, the
// program's name first.
std::vector<std::wstring> ZelkArguments(const std::wstring& line);

// What follows the first `count` arguments of `line` and their blanks.
std::wstring ZelkTail(const std::wstring& line, int count);
