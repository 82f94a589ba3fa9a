#include "profile.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>

#include "base_dir.h"
#include "utf8.h"

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";
const char kUtf16LeBom[] = "\xFF\xFE";
const char kUtf16BeBom[] = "\xFE\xFF";

bool StartsWith(const std::string& bytes, const char* prefix) {
  return bytes.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::wstring Decode(unsigned codePage, const char* bytes, size_t size) {
  if (size == 0) return std::wstring();
  const int length = static_cast<int>(size);
  const int units = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, bytes, length, &text[0], units);
  return text;
}

std::wstring DecodeUtf16(const std::string& bytes, size_t offset, bool bigEndian) {
  std::wstring text;
  for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
    const unsigned char first = static_cast<unsigned char>(bytes[i]);
    const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
    text += static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return text;
}

std::string EncodeUtf16(const std::wstring& text, bool bigEndian) {
  std::string bytes;
  for (wchar_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>((unit >> 8) & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// The text in `codePage`, or false when some character would not come back.
bool EncodeExactly(const std::wstring& text, unsigned codePage, std::string& bytes) {
  if (codePage == CP_UTF8) {
    bytes = ToUtf8(text);
    return true;
  }
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length,
                                       nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length, &bytes[0], size,
                      nullptr, &usedDefault);
  return !usedDefault && Decode(codePage, bytes.data(), bytes.size()) == text;
}

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool MatchesAt(const std::wstring& text, size_t at, const std::wstring& word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[at + i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool IsWhiteSpace(wchar_t c) {
  return IsBlank(c) || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v';
}

bool IsWordChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
         c == L'-' || c == L'_' || c >= 0x80;
}

std::wstring FunctionLine(const std::wstring& name) {
  return L"function " + name + L" { & \"" + std::wstring(kBaseDir) + L"\\" + name +
         L".exe\" @args }\r\n";
}

enum class ReadResult { kRead, kMissing, kUnreadable };

ReadResult ReadWholeFile(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return ReadResult::kMissing;
    return ReadResult::kUnreadable;
  }
  bytes.clear();
  // Read to the end rather than trusting a size taken beforehand.
  char chunk[65536];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof(chunk), &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  CloseHandle(file);
  return ok ? ReadResult::kRead : ReadResult::kUnreadable;
}

// Adds `bytes` at the end only, with nobody else sharing the file meanwhile,
// so the bytes already there cannot be lost whatever happens.
bool AppendToFile(const std::wstring& path, const std::string& bytes, bool isNew) {
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr,
                            isNew ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  // A half-written new profile would only break PowerShell's start-up.
  if (!ok && isNew) DeleteFileW(path.c_str());
  return ok;
}

}  // namespace

bool GetProfilePath(std::wstring& path) {
  wchar_t documents[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) != S_OK) {
    return false;
  }
  path = std::wstring(documents) + L"\\WindowsPowerShell\\profile.ps1";
  return true;
}

std::wstring DecodeProfile(const std::string& bytes, unsigned ansiCodePage) {
  if (StartsWith(bytes, kUtf8Bom)) return Decode(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
  if (StartsWith(bytes, kUtf16LeBom)) return DecodeUtf16(bytes, 2, false);
  if (StartsWith(bytes, kUtf16BeBom)) return DecodeUtf16(bytes, 2, true);
  return Decode(ansiCodePage, bytes.data(), bytes.size());
}

bool DefinesFunction(const std::wstring& text, const std::wstring& name) {
  const std::wstring keyword = L"function";
  for (size_t at = 0; at + keyword.size() <= text.size(); ++at) {
    if (!MatchesAt(text, at, keyword)) continue;
    if (at > 0 && IsWordChar(text[at - 1])) continue;
    size_t pos = at + keyword.size();
    if (pos >= text.size() || !IsBlank(text[pos])) continue;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (!MatchesAt(text, pos, name)) continue;
    pos += name.size();
    if (pos < text.size() && (IsWhiteSpace(text[pos]) || text[pos] == L'{')) return true;
  }
  return false;
}

std::string ProfileAddition(const std::string& existing, unsigned ansiCodePage) {
  const std::wstring text = DecodeProfile(existing, ansiCodePage);
  std::wstring lines;
  if (!DefinesFunction(text, L"zelk")) lines += FunctionLine(L"zelk");
  if (!DefinesFunction(text, L"zelk-plus")) lines += FunctionLine(L"zelk-plus");
  if (lines.empty()) return std::string();
  if (!text.empty() && text.back() != L'\n') lines = L"\r\n" + lines;

  if (existing.empty()) return kUtf8Bom + ToUtf8(lines);
  if (StartsWith(existing, kUtf8Bom)) return ToUtf8(lines);
  if (StartsWith(existing, kUtf16LeBom)) return EncodeUtf16(lines, false);
  if (StartsWith(existing, kUtf16BeBom)) return EncodeUtf16(lines, true);
  std::string bytes;
  if (EncodeExactly(lines, ansiCodePage, bytes)) return bytes;
  return ToUtf8(lines);
}

bool AddProfileFunctions() {
  std::wstring path;
  if (!GetProfilePath(path)) {
    printf("无法获取文档路径。\n");
    return false;
  }
  // Usually there already; any other failure shows when the file is opened.
  CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);

  std::string existing;
  const ReadResult read = ReadWholeFile(path, existing);
  if (read == ReadResult::kUnreadable) {
    printf("无法读取 PowerShell profile。\n");
    return false;
  }
  const std::string addition = ProfileAddition(existing, GetACP());
  if (addition.empty()) {
    printf("PowerShell profile 已包含 zelk 函数。\n");
    return false;
  }
  if (!AppendToFile(path, addition, read == ReadResult::kMissing)) {
    printf("无法创建 PowerShell profile。\n");
    return false;
  }
  printf("已创建 PowerShell profile: %s\n", ToUtf8(path).c_str());
  return true;
}
