// The registry of programs: the in-memory list and the map file exe-map.json.
// The file is written in one fixed JSON-shaped layout; the reader is a
// tolerant scanner that collects quoted pairs between the outer braces.
#pragma once

#include <string>
#include <vector>

struct ProgramEntry {
  std::wstring name;
  std::wstring path;
};

// Ordered as registered; duplicates are kept as found.
typedef std::vector<ProgramEntry> ProgramMap;

// Appends the pairs found in the file to `map`, in file order. False, with
// nothing appended, when the file cannot be opened, is empty, or lacks an
// opening or a closing brace; true otherwise, also when the scan stops early.
// A file that begins with a UTF-16 byte-order mark (FF FE or FE FF) is read
// as its UTF-8 form; anything else as UTF-8.
bool LoadProgramMap(const std::wstring& path, ProgramMap& map);

// As LoadProgramMap, for a command that saves the map again: false also,
// with nothing appended, when a name or path in the file cannot be taken in
// whole (it holds a NUL, bytes that are not UTF-8, or broken UTF-16, as
// when the file is in another encoding), since a save would lose it.
bool LoadProgramMapForUpdate(const std::wstring& path, ProgramMap& map);

// Replaces the file with the fixed layout; on false the old file is whole.
bool SaveProgramMap(const std::wstring& path, const ProgramMap& map);

// The file's text for `map`, byte for byte as SaveProgramMap writes it.
std::string FormatProgramMap(const ProgramMap& map);

// The entries the scanner finds in `text`, or false as LoadProgramMap says.
bool ParseProgramMap(const std::string& text, ProgramMap& map);
