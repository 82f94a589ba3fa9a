#include "profile_status.h"

#include <windows.h>

#include <vector>

#include "profile_definitions.h"
#include "profile_file.h"

namespace {

bool Defines(const std::vector<CommandDefinition>& definitions, const wchar_t* name) {
  for (const CommandDefinition& definition : definitions) {
    if (IsNamed(definition, name)) return true;
  }
  return false;
}

}  // namespace

bool DefinesZelkCommands(const std::wstring& profileText, const std::wstring& hostText) {
  const std::vector<CommandDefinition> profile = ReadDefinitions(profileText);
  const std::vector<CommandDefinition> host = ReadDefinitions(hostText);
  for (const wchar_t* name : {L"zelk", L"zelk-plus"}) {
    if (!Defines(profile, name) && !Defines(host, name)) return false;
  }
  return true;
}

bool IsProfileConfigured() {
  std::wstring path;
  if (!GetProfilePath(path)) return false;
  return DefinesZelkCommands(ReadProfileText(path, GetACP()),
                             ReadProfileText(HostProfilePath(path), GetACP()));
}
