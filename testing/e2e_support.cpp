#include "e2e_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base_dir.h"

namespace fs = std::filesystem;

namespace {

std::wstring TempFile(const wchar_t* prefix) {
  wchar_t dir[MAX_PATH];
  wchar_t name[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, prefix, 0, name);
  return name;
}

HANDLE OpenInheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProgram(const std::wstring& commandLine, const std::string& input, std::string& output) {
  const std::wstring inPath = TempFile(L"in");
  const std::wstring outPath = TempFile(L"out");
  const std::wstring errPath = TempFile(L"err");
  WriteFileBytes(inPath, input);
  HANDLE in = OpenInheritable(inPath, GENERIC_READ, OPEN_EXISTING);
  HANDLE out = OpenInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  std::wstring mutableLine = commandLine;
  const BOOL started = CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  DWORD code = 0xFFFFFFFF;
  if (!started) {
    ADD_FAILURE() << "cannot start program, error " << GetLastError();
  } else {
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
      ADD_FAILURE() << "program did not end within two minutes";
    }
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  output = ReadFileBytes(outPath);
  EXPECT_EQ(ReadFileBytes(errPath), "") << "nothing may be written to standard error";
  DeleteFileW(inPath.c_str());
  DeleteFileW(outPath.c_str());
  DeleteFileW(errPath.c_str());
  return static_cast<int>(code);
}

void RemoveBaseDir() {
  std::error_code ignored;
  fs::remove_all(fs::path(kBaseDir), ignored);
  ASSERT_FALSE(fs::exists(fs::path(kBaseDir)));
}

void ResetBaseDir() {
  RemoveBaseDir();
  fs::create_directories(fs::path(kBaseDir));
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kStageDir))) {
    fs::copy(entry.path(), fs::path(kBaseDir) / entry.path().filename(),
             fs::copy_options::recursive);
  }
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot write test file";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring InBaseDir(const std::wstring& program) {
  return L"\"" + std::wstring(kBaseDir) + L"\\" + program + L"\"";
}

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
