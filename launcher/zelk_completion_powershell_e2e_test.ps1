# zelk's completion script, loaded by the README's line after the profile's
# functions: TabExpansion2 offers the registered names, in zelk's order, in
# the places that take a name and nowhere else; what it inserts reads back
# as exactly the name, one argument; the console's output encoding is as it
# was after every completion, also when zelk cannot run.
using namespace System.Management.Automation.Language
param([string]$Build, [string]$BaseDir, [string]$Profile, [string]$Names)
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../testing/powershell_e2e_support.ps1')

Enter-ZelkSandbox $Build $BaseDir
. $Profile
$registered = @(Get-Content -LiteralPath $Names -Encoding utf8)

$script = zelk --completion powershell | Out-String
$tokens = $null
$errors = $null
$null = [Parser]::ParseInput($script, [ref]$tokens, [ref]$errors)
Assert-ZelkSame ($errors | ForEach-Object { "$($_.Extent.StartLineNumber): $($_.Message)" }) @() `
    'the completion script parses'
zelk --completion powershell | Out-String | Invoke-Expression

# Not UTF-8, so that a completion that leaves the encoding changed shows.
[Text.Encoding]::RegisterProvider([Text.CodePagesEncodingProvider]::Instance)
[Console]::OutputEncoding = [Text.Encoding]::GetEncoding(936)
# An empty folder: where zelk offers nothing, PowerShell's own completion of
# file names finds nothing either.
$empty = Join-Path $Build 'sandbox/powershell-empty'
New-Item -ItemType Directory -Force -Path $empty | Out-Null
Set-Location -LiteralPath $empty

function Get-ZelkCompletion([string]$Line) {
    $before = [Console]::OutputEncoding.CodePage
    $result = TabExpansion2 -inputScript $Line -cursorColumn $Line.Length
    Assert-ZelkSame ([Console]::OutputEncoding.CodePage) $before "output encoding after <$Line>"
    $result
}

function Get-ZelkOffered([string]$Line) {
    @((Get-ZelkCompletion $Line).CompletionMatches | ForEach-Object ListItemText)
}

$lq = [char]0x2018
foreach ($line in 'zelk fo', 'zelk.exe fo', 'zelk --wait fo', 'zelk --path fo',
    'zelk-plus --remove fo', 'zelk-plus -r fo', "zelk 'fo", 'zelk "fo', "zelk ${lq}fo",
    "zelk-plus -r 'fo") {
    Assert-ZelkSame (Get-ZelkOffered $line) @('food', 'foobar', 'seafood') "offered for <$line>"
}
foreach ($line in 'zelk food fo', 'zelk --wait food fo', 'zelk --path food fo', 'zelk --help fo',
    'zelk-plus fo', 'zelk-plus --list fo', 'zelk-plus --remove food fo', 'zelk-plus -n fo') {
    Assert-ZelkSame (Get-ZelkOffered $line) @() "offered for <$line>"
}

# Each name inserted where PowerShell puts it, and the line parsed back.
$line = 'zelk '
$completion = Get-ZelkCompletion $line
Assert-ZelkSame ($completion.CompletionMatches | ForEach-Object ListItemText) $registered `
    'every name offered, in table order'
foreach ($match in $completion.CompletionMatches) {
    $inserted = $line.Substring(0, $completion.ReplacementIndex) + $match.CompletionText +
        $line.Substring($completion.ReplacementIndex + $completion.ReplacementLength)
    $ast = [Parser]::ParseInput($inserted, [ref]$tokens, [ref]$errors)
    $command = $ast.Find({ param($node) $node -is [CommandAst] }, $true)
    $read = @($errors | ForEach-Object { "error: $($_.Message)" })
    if ($command) {
        $read += @($command.CommandElements | Select-Object -Skip 1 | ForEach-Object {
                if ($_ -is [StringConstantExpressionAst]) { $_.Value } else { "$($_.GetType().Name): $_" }
            })
    }
    Assert-ZelkSame $read @($match.ListItemText) "<$inserted> read back"
}

# zelk missing, and zelk failing where a failed native command stops the
# caller.
$standIn = Get-ZelkStandInPath 'zelk.exe'
$kept = [IO.File]::ReadAllText($standIn)
try {
    Remove-Item -LiteralPath $standIn
    Assert-ZelkSame (Get-ZelkOffered 'zelk fo') @() 'offered with no zelk.exe'
    Set-ZelkStandIn 'zelk.exe' 'exit 1'
    $global:PSNativeCommandUseErrorActionPreference = $true
    $global:ErrorActionPreference = 'Stop'
    Assert-ZelkSame (Get-ZelkOffered 'zelk fo') @() 'offered when zelk.exe fails'
} finally {
    $global:PSNativeCommandUseErrorActionPreference = $false
    $global:ErrorActionPreference = 'Continue'
    Set-ZelkStandIn 'zelk.exe' $kept
}
Exit-ZelkTest
