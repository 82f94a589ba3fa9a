// The zelk and zelk-plus commands in the user's Windows PowerShell profile:
// an alias to each program's full path, so that a call hands the program
// exactly what a direct call would (a function's @args would rebind `--`,
// `-name:value` and `a,b`), and an alias outranks a function of earlier
// installs. The installation only ever appends to the profile, and the
// lines go in the encoding in which Windows PowerShell 5.1 reads that file,
// so the Chinese base directory reaches it intact. An alias the profile
// already defines is not added again, nor one for a function of the user's
// own. An append that fails part-way is cut back, so the profile
// never keeps a broken half line. The profile is read and appended to through
// one handle that lets no other writer in, so two runs at once add the lines
// once. The uninstallation takes out exactly the lines zelk-path writes, in
// every form it has written them, and rewrites the profile whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "removal_result.h"

enum class ProfileResult {
  kWritten,     // the lines were added
  kUnchanged,   // both commands already there
  kFailed,      // the profile could not be found or read
  kNotWritten,  // the lines were due but could not be written
  kNotCreated,  // no profile made, as PowerShell would not run it
};

// Documents\WindowsPowerShell\profile.ps1; false when the Documents folder
// cannot be had.
bool GetProfilePath(std::wstring& path);

// Prints one line. With `scriptsBlocked` (PowerShell's execution policy would
// refuse the profile) no new profile is made, as it would only be an error in
// every PowerShell window; an existing one is still extended.
ProfileResult AddProfileFunctions(bool scriptsBlocked);

// The lines that say a write of the profile failed with `error`: "无法写入"
// where the file exists, else "无法创建", then for error 5 how to let
// `program` through Controlled Folder Access.
std::string ProfileWriteFailure(bool exists, unsigned long error, const std::wstring& program);

// This program's own full path, as Controlled Folder Access names it.
std::wstring ThisProgramPath();

// The same for the profile at `path`, whose folder's parent exists.
ProfileResult AddFunctionsToProfile(const std::wstring& path, bool scriptsBlocked);

// The profile's text as PowerShell 5.1 decodes it: by its byte-order mark
// (UTF-8, UTF-16 LE or BE, UTF-32 LE or BE), otherwise in `ansiCodePage`.
// A piece of a character at the end of a UTF-16 or UTF-32 file is left out.
std::wstring DecodeProfile(const std::string& bytes, unsigned ansiCodePage);

// Whether `text` defines the function `name`: "function", blanks, the name
// in any letter case, then white space or "{".
bool DefinesFunction(const std::wstring& text, const std::wstring& name);

// Whether `text` defines the alias `name`: "Set-Alias" or "New-Alias",
// blanks, optionally "-Name" and blanks, then the name, in any letter case,
// and white space.
bool DefinesAlias(const std::wstring& text, const std::wstring& name);

// The line, CR LF included, that earlier installs wrote for `name` (zelk or
// zelk-plus): function NAME { & "<base>\NAME.exe" @args }. With `ascii`,
// each non-ASCII character of the path is written as $([char]0xHHHH).
std::wstring ProfileFunctionLine(const std::wstring& name, bool ascii);

// The line written now: Set-Alias -Name NAME -Value "<base>\NAME.exe".
std::wstring ProfileAliasLine(const std::wstring& name, bool ascii);

// The bytes to append to a profile holding `existing` (empty for a new one):
// a separating line break when needed and the missing alias lines, in the
// profile's encoding; "" when both are there. False when no bytes
// appended after the existing ones could read as those lines (a UTF-16 or
// UTF-32 file ending in a piece of a character that no white space completes).
// A file without byte-order mark whose code page cannot hold the base
// directory gets the lines in ASCII, each other character of the path written
// as $([char]0xHHHH).
bool ProfileAddition(const std::string& existing, unsigned ansiCodePage, std::string& addition);

// Every line zelk-path has written into a profile, without its line end: for
// each of zelk and zelk-plus the alias and the function of earlier installs,
// each with the base directory as it is and in the ASCII form.
std::vector<std::wstring> WrittenProfileLines();

// `existing` without each line that is, in the profile's encoding, exactly
// one of WrittenProfileLines (ended by CR LF, LF or the end of the file);
// every other byte stays as it was, the byte-order mark included, unless
// nothing else is left: then `remaining` is empty. False when no line is
// zelk's.
bool ProfileWithoutFunctions(const std::string& existing, unsigned ansiCodePage,
                             std::string& remaining);

// Prints one line (two for error 5). The rewrite goes through a temporary
// that replaces the profile in one rename; a profile that held only zelk's
// lines is left empty, never deleted.
RemovalResult RemoveProfileFunctions();

// The same for the profile at `path`.
RemovalResult RemoveFunctionsFromProfile(const std::wstring& path);
