// The zelk and zelk-plus functions in the user's Windows PowerShell profile.
// The profile is only ever appended to, never rewritten, and the lines go in
// the encoding in which Windows PowerShell 5.1 reads that file, so the Chinese
// base directory reaches it intact. A function the profile already defines is
// not added again.
#pragma once

#include <string>

// Documents\WindowsPowerShell\profile.ps1; false when the Documents folder
// cannot be had.
bool GetProfilePath(std::wstring& path);

// Prints one line; true when the profile was written.
bool AddProfileFunctions();

// The profile's text as PowerShell 5.1 decodes it: by its byte-order mark
// (UTF-8, UTF-16 LE or BE), otherwise in `ansiCodePage`.
std::wstring DecodeProfile(const std::string& bytes, unsigned ansiCodePage);

// Whether `text` defines the function `name`: "function", blanks, the name
// in any letter case, then white space or "{".
bool DefinesFunction(const std::wstring& text, const std::wstring& name);

// The bytes to append to a profile holding `existing` (empty for a new one):
// a separating line break when needed and the missing function lines, in the
// profile's encoding; "" when both functions are there.
std::string ProfileAddition(const std::string& existing, unsigned ansiCodePage);
