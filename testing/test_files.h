// Files for tests: a folder of the test program's own under the Windows temp
// folder, fresh temporary files, and whole-file reads and writes.
#pragma once

#include <string>

// %TEMP%\zelk-<suite>-<process id>, made on first use.
std::wstring TestFolder(const wchar_t* suite);

// A new empty file in the temp folder, its name starting with `prefix`.
std::wstring TempFile(const wchar_t* prefix);

// The file's bytes, or "" when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

// The bytes of the running test program's own image: a real linked program.
std::string ThisProgramsImage();

// Replaces the file's content; a failure fails the current test.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

bool FileExists(const std::wstring& path);
