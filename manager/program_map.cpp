#include "program_map.h"

#include <windows.h>

#include <cstring>
#include <iterator>
#include <utility>

#include "held_file.h"
#include "replace_file.h"
#include "utf8.h"

namespace {

void AppendEscapedPath(const std::string& path, std::string& out) {
  for (char c : path) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
}

// text[begin, end) into `field`, cut at a NUL. `whole` turns false for a
// field that is not plain UTF-8 without a NUL.
void TakeField(const std::string& text, size_t begin, size_t end, std::string& field, bool& whole) {
  const void* nul = memchr(text.data() + begin, '\0', end - begin);
  if (nul) {
    end = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    whole = false;
  }
  if (!IsValidUtf8(text.data() + begin, end - begin)) whole = false;
  field.assign(text, begin, end - begin);
}

// The writer doubles every backslash of a path; undo exactly that, left to
// right, so a run of 2k + 1 backslashes becomes k + 1. One pass: a hostile
// file with a megabyte of backslashes must not take quadratic time. Done on
// the bytes, where a backslash is never part of a longer sequence, so that
// a path is converted once, into its final string: a freed second copy per
// path left Wine's heap a hole per entry to walk past on every later path.
void UndoBackslashDoubling(std::string& bytes) {
  size_t kept = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[kept++] = bytes[i];
    if (bytes[i] == '\\' && i + 1 < bytes.size() && bytes[i + 1] == '\\') ++i;
  }
  bytes.resize(kept);
}

// FromUtf8 of `field`, converted as NUL-terminated text as FromUtf8 converts
// it: a counted conversion treats a sequence cut by the field's end otherwise
// on some platforms (Wine drops a character).
std::wstring DecodeField(const std::string& field) {
  if (field.empty()) return std::wstring();
  // UTF-8 never needs more UTF-16 units than it has bytes; one more for
  // the NUL.
  std::wstring out(field.size() + 1, L'\0');
  const int units = MultiByteToWideChar(CP_UTF8, 0, field.c_str(), -1, &out[0],
                                        static_cast<int>(field.size() + 1));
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

// The scan of UTF-8 text; `whole` as for TakeField.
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

    TakeField(text, keyOpen + 1, keyClose, scratch, whole);
    std::wstring name = DecodeField(scratch);
    TakeField(text, valueOpen + 1, valueClose, scratch, whole);
    UndoBackslashDoubling(scratch);
    map.push_back(ProgramEntry{std::move(name), DecodeField(scratch)});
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
