// Reading a file whole: to its end, rather than to a size taken
// beforehand. The reader names whom it lets in while it reads: everyone, so
// that a running image or a scanner's hold does not stand in the way (the
// manager's launcher and record), or readers only, so that no writer can be
// half-way through what is read (the profile).
#pragma once

#include <string>

enum class ReadSharing {
  kEveryone,     // readers, writers and deleters
  kReadersOnly,  // other readers; a writer's open fails, and ours fails while one is in
};

// 0 with the file's bytes, or the system's error with `bytes` empty:
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when there is no such file,
// ERROR_FILE_TOO_LARGE past 2 GiB, which no file of zelk's comes near.
unsigned long ReadWholeFile(const std::wstring& path, std::string& bytes,
                            ReadSharing sharing = ReadSharing::kEveryone);

// The same for a file the caller holds open, from where its pointer stands.
unsigned long ReadToEnd(void* file, std::string& bytes);

// 0 with at most `most` of the file's first bytes and its size, or the
// system's error; shared with everyone.
unsigned long ReadFileHead(const std::wstring& path, size_t most, std::string& head,
                           unsigned long long& size);
