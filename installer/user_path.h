// Putting a directory on the user's own Path value under HKCU\Environment and
// telling running programs that the environment changed. The stored value is
// read raw, keeps its type and its %NAME% references, and is only ever
// extended; a value that cannot be read as a string is never written.
#pragma once

#include <string>

// Prints one line; true when the registry value was written.
bool AddToUserPath(const std::wstring& directory);

// The value with `directory` appended after one `;`, or unchanged when one of
// its entries already names the directory.
std::wstring ExtendedPathValue(const std::wstring& stored, const std::wstring& directory);
