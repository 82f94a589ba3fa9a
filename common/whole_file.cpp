#include "whole_file.h"

#include <windows.h>

#include <string>

namespace {

// More than any launcher, record or profile; a larger file is no file of ours.
const size_t kLargestFile = size_t{1} << 31;

// Reads up to `most` bytes from where the open file stands into `bytes`.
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

DWORD ShareMode(ReadSharing sharing) {
  return sharing == ReadSharing::kEveryone ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                           : FILE_SHARE_READ;
}

HANDLE OpenForReading(const std::wstring& path, ReadSharing sharing, DWORD& error) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, ShareMode(sharing), nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  return file;
}

}  // namespace

unsigned long ReadToEnd(void* file, std::string& bytes) {
  bytes.clear();
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof(chunk), &got, nullptr)) {
      const DWORD error = GetLastError();
      bytes.clear();
      return error;
    }
    if (got == 0) return 0;
    if (bytes.size() + got > kLargestFile) {
      bytes.clear();
      return ERROR_FILE_TOO_LARGE;
    }
    bytes.append(chunk, got);
  }
}

unsigned long ReadWholeFile(const std::wstring& path, std::string& bytes, ReadSharing sharing) {
  bytes.clear();
  DWORD error = 0;
  HANDLE file = OpenForReading(path, sharing, error);
  if (file == INVALID_HANDLE_VALUE) return error;
  error = ReadToEnd(file, bytes);
  CloseHandle(file);
  return error;
}

unsigned long ReadFileHead(const std::wstring& path, size_t most, std::string& head,
                           unsigned long long& size) {
  head.clear();
  DWORD error = 0;
  HANDLE file = OpenForReading(path, ReadSharing::kEveryone, error);
  if (file == INVALID_HANDLE_VALUE) return error;
  LARGE_INTEGER length = {};
  if (!GetFileSizeEx(file, &length)) {
    error = GetLastError();
    CloseHandle(file);
    return error;
  }
  size = static_cast<unsigned long long>(length.QuadPart);
  error = ReadStart(file, size < most ? static_cast<size_t>(size) : most, head);
  CloseHandle(file);
  return error;
}
