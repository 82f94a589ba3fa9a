// Which commands a profile's text defines, read as PowerShell reads them:
// the user's own zelk or zelk-plus, which the installation leaves in
// charge, and zelk's own lines. A function, filter or workflow (its name
// with or without a scope such as global:), and an alias made by Set-Alias,
// New-Alias, sal or nal with their parameters in any order, spelt in any
// letter case, shortened as far as PowerShell allows, by name (-Name zelk,
// -Name:zelk) or by position. Nothing inside a comment or a string counts.
// A command PowerShell would refuse to bind (an unknown or ambiguous
// parameter, a third positional word, -WhatIf) defines nothing; a name that
// comes from a variable is not known here and counts as no name. Every
// definition counts wherever it stands, also inside a block that may never
// run.
#pragma once

#include <string>
#include <vector>

struct CommandDefinition {
  std::wstring name;  // as written, a function's scope taken off
  bool alias = false;
  size_t start = 0;  // where its statement begins in the text
};

// The text's definitions in order.
std::vector<CommandDefinition> ReadDefinitions(const std::wstring& text);

// Whether `name` is the defined name, in any letter case.
bool IsNamed(const CommandDefinition& definition, const std::wstring& name);

// Whether `text` defines the function `name`.
bool DefinesFunction(const std::wstring& text, const std::wstring& name);

// Whether `text` defines the alias `name`.
bool DefinesAlias(const std::wstring& text, const std::wstring& name);
