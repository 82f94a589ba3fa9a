#include "program_map.h"

#include <windows.h>

#include <cstring>
#include <iterator>
#include <utility>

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

// FromUtf8 of text[begin, end), through one buffer reused for every field.
// The copy is converted as NUL-terminated text, as FromUtf8 converts it: a
// counted conversion of the field alone treats a sequence cut by the field's
// end otherwise on some platforms (Wine drops a character).
// `whole` turns false for a field that is not plain UTF-8 without a NUL.
std::wstring DecodeField(const std::string& text, size_t begin, size_t end, std::string& scratch,
                         bool& whole) {
  const void* nul = memchr(text.data() + begin, '\0', end - begin);
  if (nul) {
    end = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    whole = false;
  }
  const size_t length = end - begin;
  if (length == 0) return std::wstring();
  if (!IsValidUtf8(text.data() + begin, length)) whole = false;
  scratch.assign(text, begin, length);
  // UTF-8 never needs more UTF-16 units than it has bytes; one more for
  // the NUL.
  std::wstring out(length + 1, L'\0');
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, scratch.c_str(), -1, &out[0], static_cast<int>(length + 1));
  // As FromUtf8: the answer counts the terminating NUL.
  out.resize(units > 1 ? static_cast<size_t>(units - 1) : 0);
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

namespace {

// The scan of UTF-8 text; `whole` as for DecodeField.
bool ScanProgramMap(const std::string& text, ProgramMap& map, bool& whole) {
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

  // Each "or it is the body's last byte" stop is the scan rule as written;
  // the search that follows would find nothing and stop the scan as well.
  std::string scratch;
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

    std::wstring name = DecodeField(text, keyOpen + 1, keyClose, scratch, whole);
    map.push_back(ProgramEntry{
        std::move(name),
        UndoBackslashDoubling(DecodeField(text, valueOpen + 1, valueClose, scratch, whole))});
    pos = valueClose + 1;
  }
  return true;
}

// A map that another tool saved as UTF-16 (Windows PowerShell does by
// default, Notepad as "Unicode") is read through its UTF-8 form.
bool ReadProgramMap(const std::string& bytes, ProgramMap& map, bool& whole) {
  whole = true;
  const bool little = bytes.compare(0, 2, "\xFF\xFE") == 0;
  if (!little && bytes.compare(0, 2, "\xFE\xFF") != 0) return ScanProgramMap(bytes, map, whole);
  const std::string text = Utf8FromUtf16(bytes.data() + 2, bytes.size() - 2, !little, whole);
  return ScanProgramMap(text, map, whole);
}

// The file's bytes; false when it cannot be opened or its size is out of
// range. A hold of a moment, as at the instant another program replaces the
// file, is waited for.
bool ReadMapFile(const std::wstring& path, std::string& text) {
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && !WaitAfterHeldFile(path, GetLastError(), attempt)) {
      return false;
    }
  }
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // Files past 4 GiB, or whose size is unknown, lie outside the format.
  if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) {
    CloseHandle(file);
    return false;
  }
  text.assign(size, '\0');
  DWORD read = 0;
  if (size == 0 || !ReadFile(file, &text[0], size, &read, nullptr)) read = 0;
  CloseHandle(file);
  text.resize(read);
  return true;
}

}  // namespace

bool ParseProgramMap(const std::string& text, ProgramMap& map) {
  bool whole = true;
  return ReadProgramMap(text, map, whole);
}

bool LoadProgramMap(const std::wstring& path, ProgramMap& map) {
  std::string text;
  return ReadMapFile(path, text) && ParseProgramMap(text, map);
}

bool LoadProgramMapForUpdate(const std::wstring& path, ProgramMap& map) {
  std::string text;
  if (!ReadMapFile(path, text)) return false;
  ProgramMap found;
  bool whole = true;
  if (!ReadProgramMap(text, found, whole) || !whole) return false;
  map.insert(map.end(), std::make_move_iterator(found.begin()),
             std::make_move_iterator(found.end()));
  return true;
}
