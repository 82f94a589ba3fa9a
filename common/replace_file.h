// Writing a file so that it is either wholly old or wholly new: the bytes go
// to a temporary file in the same folder, are flushed, and then replace the
// target in one rename. On any failure the target keeps its old content and
// the temporary file is removed.
//
// A temporary is named <target>.<process id>-<n>.tmp, with the first n
// whose name nothing else holds; a save removes the temporaries of runs that
// have ended (killed in the middle of a save) and leaves every other name
// alone. The rename waits for a passing hold on the target (held_file.h).
#pragma once

#include <string>

bool WriteFileReplacing(const std::wstring& path, const std::string& bytes);

// WriteFileReplacing in its two halves, for a caller that holds the target
// open until the new bytes are safely on disk: first `bytes` in a new
// temporary beside `path`, flushed, its name in `temp`; then the rename over
// `path`. Each removes the temporary when it fails and leaves the failing
// call's error as the last error.
bool WriteTemporaryBeside(const std::wstring& path, const std::string& bytes, std::wstring& temp);
bool ReplaceWithTemporary(const std::wstring& temp, const std::wstring& path);

// Removes the temporaries that runs which have ended left beside `path`; a
// running one's temporary is left alone, and so is anything else with a like
// name. Every save does this first.
void RemoveStaleTemporaries(const std::wstring& path);

// Writes all of `bytes` to the open file `file` and flushes them to disk;
// false with the system's error in `error`. A short write that Windows took
// as success is a full disk.
bool WriteAllFlushed(void* file, const std::string& bytes, unsigned long& error);
