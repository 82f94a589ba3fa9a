#include "whole_file.h"

#include <windows.h>

#include <string>

namespace {

// More than any launcher or record; a larger file is no launcher of ours.
const LONGLONG kLargestFile = 1LL << 31;

// Reads up to `most` bytes from the start of the open file into `bytes`.
DWORD ReadStart(HANDLE file, size_t most, std::string& bytes) {
  bytes.assign(most, '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file, &bytes[done], static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
      bytes.clear();
      return GetLastError();
    }
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return 0;
}

// The file open for reading, shared with everyone, and its size.
HANDLE OpenShared(const std::wstring& path, LARGE_INTEGER& size, DWORD& error) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (file != INVALID_HANDLE_VALUE && !GetFileSizeEx(file, &size)) {
    error = GetLastError();
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

unsigned long ReadWholeFile(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  LARGE_INTEGER size = {};
  DWORD error = 0;
  HANDLE file = OpenShared(path, size, error);
  if (file == INVALID_HANDLE_VALUE) return error;
  error = size.QuadPart > kLargestFile ? ERROR_FILE_TOO_LARGE
                                       : ReadStart(file, static_cast<size_t>(size.QuadPart), bytes);
  CloseHandle(file);
  return error;
}

unsigned long ReadFileHead(const std::wstring& path, size_t most, std::string& head,
                           unsigned long long& size) {
  head.clear();
  LARGE_INTEGER length = {};
  DWORD error = 0;
  HANDLE file = OpenShared(path, length, error);
  if (file == INVALID_HANDLE_VALUE) return error;
  size = static_cast<unsigned long long>(length.QuadPart);
  error = ReadStart(file, size < most ? static_cast<size_t>(size) : most, head);
  CloseHandle(file);
  return error;
}
