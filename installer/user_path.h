// Putting a directory on the user's own Path value under HKCU\Environment and
// telling running programs that the environment changed. The stored value is
// read raw, keeps its type and its %NAME% references, and is only ever
// extended; a value that cannot be read as one string is never written.
#pragma once

#include <string>

enum class PathResult {
  kAdded,      // the value was written
  kUnchanged,  // already on the inherited Path: nothing written
  kFailed,     // the registry failed us: nothing written
  kRefused,    // Windows would read the directory as another one: nothing written
};

// Prints one line.
PathResult AddToUserPath(const std::wstring& directory);

// The value with `directory` appended after one `;`, or unchanged when one of
// its entries already names the directory. A name holding `;` goes in double
// quotes, the only way the program search reads it whole. `expands` as for
// PathListHas.
std::wstring ExtendedPathValue(const std::wstring& stored, const std::wstring& directory,
                               bool expands);

// The first %NAME% in `directory` whose variable is set ("" when none): in a
// REG_EXPAND_SZ value Windows would put the variable's value in its place.
std::wstring DefinedReference(const std::wstring& directory);
