#include "program_map.h"

#include <windows.h>

#include <cstring>

#include "replace_file.h"
#include "utf8.h"

namespace {

void AppendEscapedPath(const std::string& path, std::string& out) {
  for (char c : path) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
}

// The writer doubles every backslash of a path; undo exactly that, left to
// right, so a run of 2k + 1 backslashes becomes k + 1. One pass: a hostile
// file with a megabyte of backslashes must not take quadratic time.
std::wstring UndoBackslashDoubling(const std::wstring& path) {
  std::wstring out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    out += path[i];
    if (path[i] == L'\\' && i + 1 < path.size() && path[i + 1] == L'\\') ++i;
  }
  return out;
}

// FromUtf8 of text[begin, end) without copying the bytes out first: the map
// of a large registry is decoded field by field on every run.
std::wstring DecodeField(const std::string& text, size_t begin, size_t end) {
  const void* nul = memchr(text.data() + begin, '\0', end - begin);
  if (nul) end = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
  const int length = static_cast<int>(end - begin);
  if (length == 0) return std::wstring();
  // UTF-8 never needs more UTF-16 units than it has bytes.
  std::wstring out(static_cast<size_t>(length), L'\0');
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data() + begin, length, &out[0], length);
  out.resize(static_cast<size_t>(units > 0 ? units : 0));
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string FormatProgramMap(const ProgramMap& map) {
  std::string text = "{\n";
  for (size_t i = 0; i < map.size(); ++i) {
    text += "    \"";
    text += ToUtf8(map[i].name);
    text += "\": \"";
    AppendEscapedPath(ToUtf8(map[i].path), text);
    text += '"';
    if (i + 1 < map.size()) text += ',';
    text += '\n';
  }
  text += '}';
  return text;
}

bool SaveProgramMap(const std::wstring& path, const ProgramMap& map) {
  return WriteFileReplacing(path, FormatProgramMap(map));
}

bool ParseProgramMap(const std::string& text, ProgramMap& map) {
  if (text.empty()) return false;
  const size_t open = text.find('{');
  const size_t close = text.rfind('}');
  if (open == std::string::npos || close == std::string::npos) return false;
  // The body lies in text[open + 1, end); searches never look past end.
  const size_t end = close > open ? close : text.size();
  const size_t last = end - 1;  // the body's last byte, when it has one
  const auto find = [&](char c, size_t from) {
    const size_t at = text.find(c, from);
    return at < end ? at : std::string::npos;
  };

  size_t pos = open + 1;
  while (pos < end) {
    while (pos < end && IsBlank(text[pos])) ++pos;
    if (pos >= end) break;
    const size_t keyOpen = find('"', pos);
    if (keyOpen == std::string::npos || keyOpen == last) break;
    const size_t keyClose = find('"', keyOpen + 1);
    if (keyClose == std::string::npos || keyClose == last) break;
    const size_t colon = find(':', keyClose + 1);
    if (colon == std::string::npos || colon == last) break;
    const size_t valueOpen = find('"', colon + 1);
    if (valueOpen == std::string::npos || valueOpen == last) break;
    const size_t valueClose = find('"', valueOpen + 1);
    if (valueClose == std::string::npos) break;

    map.push_back(
        ProgramEntry{DecodeField(text, keyOpen + 1, keyClose),
                     UndoBackslashDoubling(DecodeField(text, valueOpen + 1, valueClose))});
    pos = valueClose + 1;
  }
  return true;
}

bool LoadProgramMap(const std::wstring& path, ProgramMap& map) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // Files past 4 GiB, or whose size is unknown, lie outside the format.
  if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) {
    CloseHandle(file);
    return false;
  }
  std::string text(size, '\0');
  DWORD read = 0;
  if (size == 0 || !ReadFile(file, &text[0], size, &read, nullptr)) read = 0;
  CloseHandle(file);
  text.resize(read);
  return ParseProgramMap(text, map);
}
