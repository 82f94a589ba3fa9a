#include "replace_file.h"

#include <windows.h>

bool WriteFileReplacing(const std::wstring& path, const std::string& bytes) {
  // One fixed name per target: a temporary left by a killed run is simply
  // overwritten by the next save instead of piling up.
  const std::wstring temp = path + L".tmp";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(bytes.size());
  bool ok = bytes.size() == size && WriteFile(file, bytes.data(), size, &written, nullptr) &&
            written == size && FlushFileBuffers(file);
  CloseHandle(file);
  ok = ok &&
       MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}
