// What a profile's text defines for a name: the user's own zelk or
// zelk-plus, which the installation leaves in charge.
#pragma once

#include <string>

// Whether `text` defines the function `name`: "function", blanks, the name
// in any letter case, then white space or "{".
bool DefinesFunction(const std::wstring& text, const std::wstring& name);

// Whether `text` defines the alias `name`: "Set-Alias" or "New-Alias",
// blanks, optionally "-Name" and blanks, then the name, in any letter case,
// and white space.
bool DefinesAlias(const std::wstring& text, const std::wstring& name);
