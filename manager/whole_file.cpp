#include "whole_file.h"

#include <windows.h>

#include <string>

namespace {

// More than any launcher or record; a larger file is no launcher of ours.
const LONGLONG kLargestFile = 1LL << 31;

}  // namespace

unsigned long ReadWholeFile(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  LARGE_INTEGER size = {};
  DWORD error = 0;
  if (!GetFileSizeEx(file, &size)) {
    error = GetLastError();
  } else if (size.QuadPart > kLargestFile) {
    error = ERROR_FILE_TOO_LARGE;
  } else {
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD read = 0;
      if (!ReadFile(file, &bytes[done], static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
        error = GetLastError();
        break;
      }
      if (read == 0) break;
      done += read;
    }
    bytes.resize(done);
  }
  CloseHandle(file);
  if (error != 0) bytes.clear();
  return error;
}
