// The installation's share of the profile: zelk's alias lines appended,
// in the encoding in which Windows PowerShell 5.1 reads that file, so the
// Chinese base directory reaches it intact. The profile is only ever
// appended to. An alias the profile already defines is not added again,
// nor one for a function of the user's own, in this profile or in the
// current host's, which Windows PowerShell runs after it; zelk's function
// line of earlier installs gets the alias, which outranks it, unless the
// user defined the command again after it.
#pragma once

#include <string>
#include <vector>

enum class ProfileResult {
  kWritten,     // the lines were added
  kUnchanged,   // both commands already there
  kFailed,      // the profile could not be found or read
  kNotWritten,  // the lines were due but could not be written
  kNotCreated,  // no profile made, as PowerShell would not run it
};

// Prints one line. With `scriptsBlocked` (PowerShell's execution policy would
// refuse the profile) no new profile is made, as it would only be an error in
// every PowerShell window; an existing one is still extended.
ProfileResult AddProfileAliases(bool scriptsBlocked);

// The same for the profile at `path`, whose folder's parent exists.
ProfileResult AddAliasesToProfile(const std::wstring& path, bool scriptsBlocked);

// The bytes to append to a profile holding `existing` (empty for a new one):
// a separating line break when needed and the missing alias lines, in the
// profile's encoding; "" when both are there. False when no bytes
// appended after the existing ones could read as those lines (a UTF-16 or
// UTF-32 file ending in a piece of a character that no white space completes).
// A file without byte-order mark whose code page cannot hold the base
// directory gets the lines in ASCII, each other character of the path written
// as $([char]0xHHHH). A new profile gets a UTF-8 byte-order mark, which 5.1
// reads whatever the code page.
// `hostText` is the current host's profile, which runs after this one: a
// command it defines is the user's own.
bool ProfileAddition(const std::string& existing, unsigned ansiCodePage,
                     const std::wstring& hostText, std::string& addition);

// zelk and zelk-plus, those that the profile `existing` would get an alias
// for but `hostText` defines.
std::vector<std::wstring> CommandsLeftToHostProfile(const std::string& existing,
                                                    unsigned ansiCodePage,
                                                    const std::wstring& hostText);
