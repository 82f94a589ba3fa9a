#include "compile_log.h"

#include <windows.h>

#include <string>
#include <vector>

#include "manager_paths.h"
#include "utf8.h"

namespace {

// Enough for the lines shown, however long the log.
const LONGLONG kTailBytes = 16384;

// The end of the log, from the start of a line where it was cut.
std::string ReadLogTail() {
  HANDLE file = CreateFileW(kCompileLogFile, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  LARGE_INTEGER size = {};
  std::string bytes;
  if (GetFileSizeEx(file, &size)) {
    const LONGLONG start = size.QuadPart > kTailBytes ? size.QuadPart - kTailBytes : 0;
    LARGE_INTEGER offset = {};
    offset.QuadPart = start;
    bytes.resize(static_cast<size_t>(size.QuadPart - start));
    DWORD read = 0;
    if (bytes.empty() || !SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) ||
        !ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr)) {
      read = 0;
    }
    bytes.resize(read);
    if (start > 0) {
      const size_t lineStart = bytes.find('\n');
      bytes.erase(0, lineStart == std::string::npos ? 0 : lineStart + 1);
    }
  }
  CloseHandle(file);
  return bytes;
}

std::wstring Decoded(const std::string& bytes, UINT codePage, DWORD flags) {
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), size, &text[0], length);
  return text;
}

// A control character would move the cursor or start an escape sequence on
// the user's console; C1 ones too, where a terminal reads them.
bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

HANDLE CreateCompileLog() {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE log = CreateFileW(kCompileLogFile, GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return log == INVALID_HANDLE_VALUE ? nullptr : log;
}

std::string LastLogLines(const std::string& bytes, size_t count, unsigned codePage) {
  std::wstring text = Decoded(bytes, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (text.empty()) text = Decoded(bytes, codePage, 0);
  std::vector<std::wstring> lines;
  std::wstring line;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == L'\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (text[i] == L'\t') {
      line += L' ';
    } else if (!IsControl(text[i])) {
      line += text[i];
    }
  }
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
  std::string shown;
  for (const std::wstring& whole : lines) {
    std::string utf8 = ToUtf8(whole);
    if (utf8.size() > kLogLineBytes) {
      size_t cut = kLogLineBytes;
      while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
      utf8.replace(cut, std::string::npos, "…");
    }
    shown += "  " + utf8 + "\n";
  }
  return shown;
}

std::string CompileLogLines() {
  const std::string lines = LastLogLines(ReadLogTail(), kLogLinesShown, GetOEMCP());
  if (lines.empty()) return "";
  return "编译器的输出在 " + ToUtf8(kCompileLogFile) + "，最后几行:\n" + lines;
}
