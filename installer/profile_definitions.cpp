#include "profile_definitions.h"

#include <vector>

#include "powershell_words.h"

namespace {

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool SameText(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool StartsWith(const std::wstring& text, const std::wstring& start) {
  return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

bool IsDash(wchar_t c) { return c == L'-' || c == 0x2013 || c == 0x2014 || c == 0x2015; }

bool IsKeyword(const PowerShellWord& word, const wchar_t* keyword) {
  return word.bare && SameText(word.value, keyword);
}

bool IsFunctionKeyword(const PowerShellWord& word) {
  return IsKeyword(word, L"function") || IsKeyword(word, L"filter") || IsKeyword(word, L"workflow");
}

bool IsAliasCommand(const PowerShellWord& word) {
  if (word.expands) return false;
  std::wstring name = word.value;
  const std::wstring module = L"Microsoft.PowerShell.Utility\\";
  if (StartsWith(name, module)) name = name.substr(module.size());
  for (const wchar_t* command : {L"Set-Alias", L"New-Alias", L"sal", L"nal"}) {
    if (SameText(name, command)) return true;
  }
  return false;
}

// A function's name without the scope it may carry.
std::wstring WithoutScope(const std::wstring& name) {
  for (const wchar_t* scope : {L"global:", L"local:", L"script:", L"private:"}) {
    if (StartsWith(name, scope)) return name.substr(std::wstring(scope).size());
  }
  return name;
}

struct Parameter {
  const wchar_t* name;
  const wchar_t* alias;  // "" for none
  bool takesValue;
  bool common;  // one every cmdlet has, WhatIf and Confirm included
};

// Set-Alias's and New-Alias's parameters with the common ones, as 5.1 has them.
const Parameter kAliasParameters[] = {
    {L"Name", L"", true, false},
    {L"Value", L"", true, false},
    {L"Description", L"", true, false},
    {L"Option", L"", true, false},
    {L"PassThru", L"", false, false},
    {L"Scope", L"", true, false},
    {L"Force", L"", false, false},
    {L"WhatIf", L"wi", false, true},
    {L"Confirm", L"cf", false, true},
    {L"Verbose", L"vb", false, true},
    {L"Debug", L"db", false, true},
    {L"ErrorAction", L"ea", true, true},
    {L"WarningAction", L"wa", true, true},
    {L"InformationAction", L"infa", true, true},
    {L"ErrorVariable", L"ev", true, true},
    {L"WarningVariable", L"wv", true, true},
    {L"InformationVariable", L"iv", true, true},
    {L"OutVariable", L"ov", true, true},
    {L"OutBuffer", L"ob", true, true},
    {L"PipelineVariable", L"pv", true, true},
};

// The parameter `written` names, as PowerShell's binder finds it: a whole
// name or alias, else the one name or alias it begins, the cmdlet's own
// preferred to the common ones; null when none, or more than one.
const Parameter* FindParameter(const std::wstring& written) {
  std::vector<const Parameter*> found;
  for (const Parameter& parameter : kAliasParameters) {
    if (SameText(written, parameter.name) || SameText(written, parameter.alias)) return &parameter;
    if (StartsWith(parameter.name, written) ||
        (*parameter.alias && StartsWith(parameter.alias, written))) {
      found.push_back(&parameter);
    }
  }
  if (found.size() == 1) return found[0];
  const Parameter* own = nullptr;
  for (const Parameter* parameter : found) {
    if (parameter->common) continue;
    if (own) return nullptr;
    own = parameter;
  }
  return own;
}

// A dash and a letter, unquoted: -Name, -Name:zelk, -WhatIf:$false.
bool IsParameter(const PowerShellWord& word) {
  if (word.plainLength < 2 || !IsDash(word.value[0])) return false;
  const wchar_t c = word.value[1];
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L'?';
}

bool IsFalse(const std::wstring& value) { return SameText(value, L"$false") || value == L"0"; }

// The alias name a Set-Alias or New-Alias with the words after the command
// name binds, as PowerShell binds them: named parameters first, then the
// rest by position, Name then Value. False where it would not run.
bool BindAliasName(const std::vector<PowerShellWord>& words, size_t from, PowerShellWord& name) {
  bool named = false;
  bool valued = false;
  std::vector<const Parameter*> bound;
  std::vector<const PowerShellWord*> positional;
  for (size_t i = from; i < words.size(); ++i) {
    if (!IsParameter(words[i])) {
      positional.push_back(&words[i]);
      continue;
    }
    const std::wstring& text = words[i].value;
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos && !words[i].bare) return false;
    const Parameter* parameter = FindParameter(text.substr(1, colon - 1));
    // Bound twice is refused.
    for (const Parameter* other : bound) {
      if (other == parameter) return false;
    }
    if (!parameter) return false;
    bound.push_back(parameter);
    const bool attached = colon != std::wstring::npos;
    PowerShellWord value;
    if (attached && colon + 1 < text.size()) {
      value.value = text.substr(colon + 1);
      value.expands = words[i].expands;
    } else if (parameter->takesValue || attached) {
      if (++i >= words.size()) return false;
      value = words[i];
    }
    const std::wstring which = parameter->name;
    if (which == L"WhatIf" && !IsFalse(value.value)) return false;
    if (which == L"Name") {
      name = value;
      named = true;
    }
    if (which == L"Value") valued = true;
  }
  size_t next = 0;
  if (!named && next < positional.size()) {
    name = *positional[next++];
    named = true;
  }
  if (!valued && next < positional.size()) ++next;
  return named && next == positional.size();
}

void AddDefinition(std::vector<CommandDefinition>& definitions, const PowerShellWord& name,
                   bool alias, size_t start) {
  if (name.expands || name.value.empty()) return;
  definitions.push_back({alias ? name.value : WithoutScope(name.value), alias, start});
}

}  // namespace

std::vector<CommandDefinition> ReadDefinitions(const std::wstring& text) {
  std::vector<CommandDefinition> definitions;
  const std::vector<PowerShellStatement> statements = ReadPowerShellStatements(text);
  // A keyword at the end of a line takes its name from the next.
  const PowerShellWord* pendingKeyword = nullptr;
  for (const PowerShellStatement& statement : statements) {
    const std::vector<PowerShellWord>& words = statement.words;
    if (pendingKeyword) {
      if (!words[0].quotedStart) AddDefinition(definitions, words[0], false, pendingKeyword->start);
      pendingKeyword = nullptr;
      continue;
    }
    // A dot-sourced command runs as one called by name.
    const size_t first = words.size() > 1 && IsKeyword(words[0], L".") ? 1 : 0;
    if (IsFunctionKeyword(words[first])) {
      if (first + 1 < words.size()) {
        if (!words[first + 1].quotedStart) {
          AddDefinition(definitions, words[first + 1], false, words[first].start);
        }
      } else if (statement.endsAtLineBreak) {
        pendingKeyword = &words[first];
      }
    } else if (IsAliasCommand(words[first])) {
      PowerShellWord name;
      if (BindAliasName(words, first + 1, name)) {
        AddDefinition(definitions, name, true, words[first].start);
      }
    }
  }
  return definitions;
}

bool IsNamed(const CommandDefinition& definition, const std::wstring& name) {
  return SameText(definition.name, name);
}

bool DefinesFunction(const std::wstring& text, const std::wstring& name) {
  for (const CommandDefinition& definition : ReadDefinitions(text)) {
    if (!definition.alias && IsNamed(definition, name)) return true;
  }
  return false;
}

bool DefinesAlias(const std::wstring& text, const std::wstring& name) {
  for (const CommandDefinition& definition : ReadDefinitions(text)) {
    if (definition.alias && IsNamed(definition, name)) return true;
  }
  return false;
}
