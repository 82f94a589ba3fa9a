/*
 * Derives the name of an entry from a path or a typed name. The text is cleaned first and then
 * checked against the map, so the check sees the form that is returned. Names are compared folded,
 * but the result keeps its own case. The map is only read: a name is unique against that snapshot,
 * and nothing reserves it for the caller.
 */
#include "naming.h"

#include <string>
#include <unordered_set>

#include "program_map.h"

namespace {

// The colon stands twice; that changes nothing.
const std::wstring kSeparators =
    L" :\xFF1A\\/:*?\"<>|()\xFF08\xFF09[]\x3010\x3011&@#$%^+={};,!\xFF0C\x3002\x3001\xFF1B\xFF01";

bool IsSeparator(wchar_t c) { return kSeparators.find(c) != std::wstring::npos; }

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The key under which _wcsicmp in the "C" locale sees a name: it folds A-Z
// only and stops at the first NUL.
std::wstring FoldName(const std::wstring& name) {
  std::wstring folded = name.substr(0, name.find(L'\0'));
  for (wchar_t& c : folded) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return folded;
}

}  // namespace

std::wstring SanitizeName(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    // A "-" in the text is no separator, so it is kept even after another "-": "a - b" gives
    // "a--b" here, and the second loop makes that "a-b".
    if (!IsSeparator(c)) {
      out += c;
    } else if (out.empty() || out.back() != L'-') {
      out += L'-';
    }
  }
  const size_t first = out.find_first_not_of(L'-');
  if (first == std::wstring::npos) return L"unknown";
  const size_t last = out.find_last_not_of(L'-');
  std::wstring result;
  for (size_t i = first; i <= last; ++i) {
    // The copy starts at a character other than "-", so result is not empty when back() is called.
    if (out[i] == L'-' && result.back() == L'-') continue;
    result += out[i];
  }
  return result;
}

std::wstring MakeEntryName(const std::wstring& fullPath, const std::wstring& customName,
                           const std::wstring& mapFile) {
  // One read serves both clash checks.
  ProgramMap map;
  const bool mapRead = LoadProgramMap(mapFile, map);
  return MakeEntryNameIn(fullPath, customName, mapRead ? &map : nullptr);
}

std::wstring MakeEntryNameIn(const std::wstring& fullPath, const std::wstring& customName,
                             const ProgramMap* map) {
  // A set keeps the suffix search linear in the map's size.
  std::unordered_set<std::wstring> taken;
  if (map) {
    taken.reserve(map->size());
    for (const ProgramEntry& entry : *map) taken.insert(FoldName(entry.name));
  }
  const bool mapRead = map != nullptr;
  std::wstring name;
  if (!customName.empty()) {
    name = SanitizeName(customName);
  } else {
    size_t lastSep = std::wstring::npos;
    size_t prevSep = std::wstring::npos;
    for (size_t i = 0; i < fullPath.size(); ++i) {
      if (IsPathSeparator(fullPath[i])) {
        prevSep = lastSep;
        lastSep = i;
      }
    }
    const std::wstring fileName =
        lastSep == std::wstring::npos ? fullPath : fullPath.substr(lastSep + 1);
    // Only the last extension goes: "node.js.exe" gives "node.js". Without a dot the whole name
    // stays; ".exe" leaves nothing and becomes "unknown".
    name = SanitizeName(fileName.substr(0, fileName.rfind(L'.')));

    std::wstring parent;
    if (lastSep != std::wstring::npos) {
      // With a single separator the parent is all that precedes it: "C:\app.exe" gives "C". The
      // parent stays empty only when the path has no separator.
      const size_t start = prevSep == std::wstring::npos ? 0 : prevSep + 1;
      parent = SanitizeName(fullPath.substr(start, lastSep - start));
    }
    if (mapRead && !parent.empty() && taken.count(FoldName(name)) != 0) {
      name = parent + L"-" + name;
    }
  }
  if (!mapRead) return name;

  std::wstring candidate = name;
  // The number goes onto name, not onto the last candidate: with "app" and "app-2" taken, "app"
  // becomes "app-3".
  for (unsigned long long k = 2; taken.count(FoldName(candidate)) != 0; ++k) {
    candidate = name + L"-" + std::to_wstring(k);
  }
  return candidate;
}
