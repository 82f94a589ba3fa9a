// Putting a directory on the user's own Path value under HKCU\Environment, or
// taking it off again, and telling running programs that the environment
// changed. The stored value is read raw and keeps its type, its %NAME%
// references and every other entry as written; a value that cannot be read as
// one string is never written.
#pragma once

#include <windows.h>

#include <string>

#include "removal_result.h"

enum class PathResult {
  kAdded,      // the value was written
  kUnchanged,  // already on the inherited Path: nothing written
  kFailed,     // the registry failed us: nothing written
  kRefused,    // Windows would read the directory as another one, or could not
               // read the value with it: nothing written
};

// Prints one line. The directory counts as there when a terminal opened now
// would find it: StoredPathsHave.
PathResult AddToUserPath(const std::wstring& directory);

// Whether one entry of the machine's or the user's stored Path value names
// `directory` (PathListHas; a REG_EXPAND_SZ value's references expanded in
// this process's environment): the two values from which Windows makes the
// Path of every terminal opened from now on. The Path this process inherited
// is left out, as it is this console's, from before any change since.
bool StoredPathsHave(const std::wstring& directory);

// The same for the Path value under the open key `environment`; a missing or
// unreadable value has no entries.
bool StoredPathHas(HKEY environment, const std::wstring& directory);

enum class StoreResult {
  kWritten,
  kUnreadable,  // not one string
  kReference,   // `directory` holds a %NAME% that the value would expand
  kTooLong,     // Windows could not read the value with `directory` added
  kChanging,    // another program kept changing it; nothing written
  kNotWritten,  // the write failed
};

// The Path value under the open key `environment` extended by `directory`.
// The value is read again right before the write, and a change made
// meanwhile by another program starts the step again from the new value.
// `beforeWrite`, when given, runs between the two reads: a test plays that
// other program there. `reference` receives the %NAME% for kReference.
StoreResult StoreExtendedPath(HKEY environment, const std::wstring& directory,
                              std::wstring& reference, void (*beforeWrite)(HKEY) = nullptr);

// The value with `directory` appended after one `;`, or unchanged when one of
// its entries already names the directory. A name holding `;` goes in double
// quotes, the only way the program search reads it whole. `expands` as for
// PathListHas.
std::wstring ExtendedPathValue(const std::wstring& stored, const std::wstring& directory,
                               bool expands);

// The first %NAME% in `directory` whose variable is set ("" when none): in a
// REG_EXPAND_SZ value Windows would put the variable's value in its place.
std::wstring DefinedReference(const std::wstring& directory);

// Prints one line: every entry of the stored value that names `directory`
// taken out, by the rule that decides whether the installation adds it.
RemovalResult RemoveFromUserPath(const std::wstring& directory);

enum class ReduceResult {
  kWritten,
  kAbsent,      // no value, or no entry names the directory
  kUnreadable,  // the registry refused the read: `error`
  kNotString,   // not one string
  kChanging,    // another program kept changing it; nothing written
  kNotWritten,  // the write failed: `error`
};

// The Path value under the open key `environment` without its entries that
// name `directory`, read again right before the write as StoreExtendedPath
// does; `beforeWrite` as there.
ReduceResult StoreReducedPath(HKEY environment, const std::wstring& directory, LONG& error,
                              void (*beforeWrite)(HKEY) = nullptr);

// `stored` without its entries that name `directory` (`expands` as for
// PathListHas), each taken with one `;` beside it; everything else stays as
// written, empty entries too.
std::wstring ReducedPathValue(const std::wstring& stored, const std::wstring& directory,
                              bool expands);
