// The profile file itself: where it is, how it is read and appended to, and
// what a refused write says. The installation reads and appends through one
// handle that lets readers in but no other writer, so two runs at once add
// the lines once; an append that fails part-way is cut back, so the profile
// never keeps a broken half line.
#pragma once

#include <string>

// Documents\WindowsPowerShell\profile.ps1; false when the Documents folder
// cannot be had.
bool GetProfilePath(std::wstring& path);

// The current host's profile, which Windows PowerShell's console runs
// after profile.ps1: Microsoft.PowerShell_profile.ps1 beside `profilePath`.
// zelk-path writes none of its lines there; the uninstallation takes the
// completion line of the user's guide out of it.
std::wstring HostProfilePath(const std::wstring& profilePath);

enum class ReadResult { kRead, kMissing, kUnreadable };

// The profile's bytes, read among readers only, so never half of another
// run's append; `error` receives the refusal of an unreadable file.
ReadResult ReadProfileFile(const std::wstring& path, std::string& bytes, unsigned long& error);

// The text of the profile at `path` as Windows PowerShell 5.1 reads it in
// `ansiCodePage`; "" when it is missing or cannot be read.
std::wstring ReadProfileText(const std::wstring& path, unsigned ansiCodePage);

// Whether `error` says there is no such file or folder.
bool IsMissingFile(unsigned long error);

// The profile open to be read and appended to (`disposition` as CreateFileW
// takes it), readers let in, no writer; a hold of a moment by another
// program is waited for. INVALID_HANDLE_VALUE with the last refusal in
// `error` when it gives up.
void* OpenProfileForAppend(const std::wstring& path, unsigned long disposition,
                           unsigned long& error);

// Adds `bytes` after the `size` bytes just read and closes the file. A write
// that fails or stops short (full disk, quota) is cut back to the old
// length, so the profile keeps exactly its old bytes; a profile `created`
// for this write is removed, as half of it would only break PowerShell's
// start-up.
bool AppendToProfileAndClose(void* file, const std::wstring& path, size_t size,
                             const std::string& bytes, bool created, unsigned long& error);

// The lines that say a write of the profile failed with `error`: "无法写入"
// where the file exists, else "无法创建", then for error 5 how to let
// `program` through Controlled Folder Access.
std::string ProfileWriteFailure(bool exists, unsigned long error, const std::wstring& program);

// Whether the file at `path`, a link followed, is read-only; false when it
// cannot be asked.
bool IsReadOnlyFile(const std::wstring& path);

// The lines for a write refused with 5 because the profile at `path` is
// read-only: "无法写入" and how to take the attribute off.
std::string ReadOnlyProfileFailure(const std::wstring& path);

// The lines for a write of the profile at `path` refused with `error`
// (`exists`: the file was there): a read-only profile is the user's own
// setting, not Controlled Folder Access, so it is named as such; anything
// else as ProfileWriteFailure says it for this program.
std::string ProfileRefusal(const std::wstring& path, bool exists, unsigned long error);

// This program's own full path, as Controlled Folder Access names it.
std::wstring ThisProgramPath();
