#include "profile_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum Defines { kNothing, kFunction, kAlias };

// What each text defines of zelk, read as PowerShell reads it.
TEST(ProfileDefinitionsTest, EveryFormOfTheUsersZelkAndNothingInCommentsOrStrings) {
  struct Case {
    const wchar_t* text;
    Defines defines;
  };
  const Case cases[] = {
      // Aliases in every order, case, shortening and spelling of the command.
      {L"sal zelk mine", kAlias},
      {L"nal zelk mine", kAlias},
      {L"Set-Alias -Value mine -Name zelk", kAlias},
      {L"Set-Alias mine -Name zelk", kAlias},
      {L"New-Alias -Option AllScope zelk mine", kAlias},
      {L"Set-Alias -Option ReadOnly -Name zelk mine", kAlias},
      {L"New-Alias -Option 'ReadOnly, AllScope' -Scope Global zelk mine", kAlias},
      {L"SET-ALIAS -NAME:ZELK -VALUE:mine", kAlias},
      {L"Set-Alias -N zelk -Va mine -Desc 'mine' -PassThru -Force", kAlias},
      {L"Set-Alias -ea 0 zelk mine -OutVariable:x", kAlias},
      {L"Set-Alias -O ReadOnly zelk mine", kAlias},
      {L"Set-Alias -V mine zelk", kAlias},
      {L"Set-Alias \u2013Name zelk mine", kAlias},
      {L"Set-Alias 'zelk' \"mine\"", kAlias},
      {L"Set-Alias zel`k mine", kAlias},
      {L"Microsoft.PowerShell.Utility\\Set-Alias zelk mine", kAlias},
      {L"& sal zelk mine", kAlias},
      {L". sal zelk mine", kAlias},
      {L"if ($true) { Set-Alias zelk mine }", kAlias},
      {L"$null = Set-Alias zelk mine -PassThru", kAlias},
      {L"ls; sal zelk mine | Out-Null", kAlias},
      {L"Set-Alias -Name zelk `\r\n  -Value mine", kAlias},
      {L"Set-Alias zelk mine -WhatIf:$false", kAlias},
      {L"Set-Alias zelk mine # Set-Alias is in charge", kAlias},
      {L"'it''s' ; Set-Alias zelk mine", kAlias},
      {L"\"a `\" b\" ; Set-Alias zelk mine", kAlias},
      {L"<# one #> Set-Alias zelk mine", kAlias},
      {L"@'\r\nx\r\n'@\r\nSet-Alias zelk mine", kAlias},
      // Functions, filters and workflows, with a scope or without.
      {L"function zelk { }", kFunction},
      {L"function global:zelk { }", kFunction},
      {L"FUNCTION Script:ZELK{}", kFunction},
      {L"filter zelk { $_ }", kFunction},
      {L"workflow zelk { }", kFunction},
      {L"function zelk($a) { }", kFunction},
      {L"function\r\nzelk { }", kFunction},
      // Comments and strings.
      {L"# Set-Alias zelk mine", kNothing},
      {L"ls # Set-Alias zelk mine", kNothing},
      {L"<# Set-Alias zelk mine #>", kNothing},
      {L"<#\r\nfunction zelk { }\r\n#>", kNothing},
      {L"<# unclosed\r\nSet-Alias zelk mine", kNothing},
      {L"Write-Host 'Set-Alias zelk mine'", kNothing},
      {L"\"function zelk { }\"", kNothing},
      {L"\"a `\"; Set-Alias zelk mine\"", kNothing},
      {L"'don''t; Set-Alias zelk mine'", kNothing},
      {L"\u2018x; Set-Alias zelk mine\u2019", kNothing},
      {L"\"$(ls) ; Set-Alias zelk mine\"", kNothing},
      {L"@'\r\nSet-Alias zelk mine\r\n'@", kNothing},
      {L"@\"\r\n$x\r\nfunction zelk { }\r\n \"@\r\nSet-Alias zelk mine\r\n\"@", kNothing},
      {L"$a = 5#Set-Alias zelk mine", kNothing},
      // Not zelk, or a command that would not run.
      {L"Set-Alias zelkx mine", kNothing},
      {L"Set-Alias -Name mine -Value zelk", kNothing},
      {L"Set-Alias zelk mine -WhatIf", kNothing},
      {L"Set-Alias -I x zelk mine", kNothing},
      {L"Set-Alias -Frob zelk mine", kNothing},
      {L"Set-Alias -Name zelk -Name zelk mine", kNothing},
      {L"Set-Alias zelk mine extra", kNothing},
      {L"Set-Alias $name mine", kNothing},
      {L"mySet-Alias zelk mine", kNothing},
      {L"Write-Output Set-Alias zelk mine", kNothing},
      {L"function zelkfoo { }", kNothing},
      {L"function 'zelk' { }", kNothing},
      {L"Write-Host function zelk", kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefinesFunction(c.text, L"zelk"), c.defines == kFunction) << c.text;
    EXPECT_EQ(DefinesAlias(c.text, L"zelk"), c.defines == kAlias) << c.text;
  }
}

// A profile cut anywhere (an unclosed string, comment, here-string,
// subexpression or braced variable, a backtick at the very end) is read
// to its end without running past it.
TEST(ProfileDefinitionsTest, EveryCutOfAProfileIsReadToItsEnd) {
  const std::wstring text =
      L"$a = @{ k = \"v$(1 + (2))`\"\" }; ${b c} = 'd''e' <# x #>\r\n"
      L"@\"\r\n$x\r\n\"@\r\nfunction global:zelk($p) { sal zelk-plus \u201cm\u201d -O:ReadOnly }"
      L" # end`";
  for (size_t length = 0; length <= text.size(); ++length) {
    ReadDefinitions(text.substr(0, length));
  }
  const std::vector<CommandDefinition> whole = ReadDefinitions(text);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0].name, L"zelk");
  EXPECT_FALSE(whole[0].alias);
  EXPECT_EQ(whole[1].name, L"zelk-plus");
  EXPECT_TRUE(whole[1].alias);
}

}  // namespace
