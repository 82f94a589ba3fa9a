// Writing a file so that it is either wholly old or wholly new: the bytes go
// to a temporary file in the same folder, are flushed, and then replace the
// target in one rename. On any failure the target keeps its old content and
// the temporary file is removed.
#pragma once

#include <string>

bool WriteFileReplacing(const std::wstring& path, const std::string& bytes);
