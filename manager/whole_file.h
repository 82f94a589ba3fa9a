// Reading a file whole, as the manager judges the launcher and its record:
// shared with every other reader and writer, so that a running image or a
// scanner's hold does not stand in the way.
#pragma once

#include <string>

// 0 with the file's bytes, or the system's error (ERROR_FILE_NOT_FOUND when
// there is no such file) with `bytes` empty.
unsigned long ReadWholeFile(const std::wstring& path, std::string& bytes);

// 0 with at most `most` of the file's first bytes and its size, or the
// system's error.
unsigned long ReadFileHead(const std::wstring& path, size_t most, std::string& head,
                           unsigned long long& size);
