#include "profile_lines.h"

#include "base_dir.h"

namespace {

// With `ascii`, each other character of the path becomes $([char]0xHHHH),
// which PowerShell expands inside the double quotes.
std::wstring ProgramPath(const std::wstring& name, bool ascii) {
  std::wstring directory;
  for (wchar_t c : std::wstring(kBaseDir)) {
    if (ascii && c >= 0x80) {
      directory += L"$([char]0x";
      for (int shift = 12; shift >= 0; shift -= 4) {
        directory += L"0123456789ABCDEF"[(c >> shift) & 0xF];
      }
      directory += L')';
    } else {
      directory += c;
    }
  }
  return L"\"" + directory + L"\\" + name + L".exe\"";
}

}  // namespace

std::wstring ProfileFunctionLine(const std::wstring& name, bool ascii) {
  return L"function " + name + L" { & " + ProgramPath(name, ascii) + L" @args }\r\n";
}

std::wstring ProfileEarlierAliasLine(const std::wstring& name, bool ascii) {
  return L"Set-Alias -Name " + name + L" -Value " + ProgramPath(name, ascii) + L"\r\n";
}

std::wstring ProfileAliasLine(const std::wstring& name, bool ascii) {
  return L"Set-Alias -Name " + name + L" -Value " + ProgramPath(name, ascii) +
         L" -ErrorAction SilentlyContinue\r\n";
}

std::vector<std::wstring> WrittenProfileLines() {
  std::vector<std::wstring> lines;
  for (const wchar_t* name : {L"zelk", L"zelk-plus"}) {
    for (bool ascii : {false, true}) {
      for (std::wstring line : {ProfileAliasLine(name, ascii), ProfileEarlierAliasLine(name, ascii),
                                ProfileFunctionLine(name, ascii)}) {
        line.resize(line.size() - 2);
        lines.push_back(line);
      }
    }
  }
  return lines;
}
