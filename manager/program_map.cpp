#include "program_map.h"

#include <windows.h>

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
  const size_t end = close > open ? close : text.size();
  const std::string body = text.substr(open + 1, end - open - 1);
  const size_t last = body.size() - 1;  // only used when the body is not empty

  size_t pos = 0;
  while (!body.empty()) {
    while (pos < body.size() && IsBlank(body[pos])) ++pos;
    if (pos >= body.size()) break;
    const size_t keyOpen = body.find('"', pos);
    if (keyOpen == std::string::npos || keyOpen == last) break;
    const size_t keyClose = body.find('"', keyOpen + 1);
    if (keyClose == std::string::npos || keyClose == last) break;
    const size_t colon = body.find(':', keyClose + 1);
    if (colon == std::string::npos || colon == last) break;
    const size_t valueOpen = body.find('"', colon + 1);
    if (valueOpen == std::string::npos || valueOpen == last) break;
    const size_t valueClose = body.find('"', valueOpen + 1);
    if (valueClose == std::string::npos) break;

    ProgramEntry entry;
    entry.name = FromUtf8(body.substr(keyOpen + 1, keyClose - keyOpen - 1));
    entry.path =
        UndoBackslashDoubling(FromUtf8(body.substr(valueOpen + 1, valueClose - valueOpen - 1)));
    map.push_back(entry);

    pos = valueClose + 1;
    if (pos >= body.size()) break;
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
