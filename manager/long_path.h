// The form of a path under which the manager's own file checks reach it.
// Windows applies the long-path manifest only when the machine's
// LongPathsEnabled value is 1 (0 by default), so a path of MAX_PATH (260)
// characters or more is reached only in the \\?\ form.
#pragma once

#include <string>

// For a full path of 260 characters or more: \\?\ before a drive path,
// \\?\UNC\ in place of the two backslashes of a network path. Any other
// path, and one already in a \\?\ or \\.\ form, is returned as it is.
// The launcher's LongPathForm (launcher/zelk_main.cpp) follows the same
// rule, so a program starts by the form in which it was checked.
std::wstring ExtendedLengthPath(const std::wstring& fullPath);
