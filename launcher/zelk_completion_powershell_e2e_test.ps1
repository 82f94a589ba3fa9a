# zelk's completion script, loaded by the README's line after the profile's
# lines, in the language mode given (ConstrainedLanguage is how AppLocker
# and WDAC machines run a profile): the line says nothing, TabExpansion2
# offers the registered names, in zelk's order, in the places that take a
# name and nowhere else; what it inserts reaches zelk as exactly the name,
# one argument; the console's output encoding is as it was after every
# completion, also when zelk cannot run. The helpers are defined before the
# mode is set, so they keep the full language, as PowerShell's own
# TabExpansion2 does.
using namespace System.Management.Automation.Language
param([string]$Build, [string]$BaseDir, [string]$Profile, [string]$Names,
    [string]$Language = 'FullLanguage')
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../testing/powershell_e2e_support.ps1')

Enter-ZelkSandbox $Build $BaseDir
. $Profile
$registered = @(Get-Content -LiteralPath $Names -Encoding utf8)
$full = $Language -eq 'FullLanguage'

function Get-ZelkScriptErrors {
    $tokens = $null
    $errors = $null
    $null = [Parser]::ParseInput((zelk --completion powershell | Out-String), [ref]$tokens, [ref]$errors)
    @($errors | ForEach-Object { "$($_.Extent.StartLineNumber): $($_.Message)" })
}

# Not UTF-8, so that a completion that leaves the encoding changed shows.
function Set-ZelkTestEncoding {
    [Text.Encoding]::RegisterProvider([Text.CodePagesEncodingProvider]::Instance)
    [Console]::OutputEncoding = [Text.Encoding]::GetEncoding(936)
}

function Get-ZelkCompletion([string]$Line) {
    $before = [Console]::OutputEncoding.CodePage
    $result = TabExpansion2 -inputScript $Line -cursorColumn $Line.Length
    Assert-ZelkSame ([Console]::OutputEncoding.CodePage) $before "output encoding after <$Line>"
    $result
}

# The lines that inserting each offer makes of `$Line`.
function Get-ZelkInserted([string]$Line) {
    $completion = Get-ZelkCompletion $Line
    foreach ($match in $completion.CompletionMatches) {
        $Line.Substring(0, $completion.ReplacementIndex) + $match.CompletionText +
            $Line.Substring($completion.ReplacementIndex + $completion.ReplacementLength)
    }
}

# The words after the command in `$Line` as PowerShell's parser reads them.
function Get-ZelkReadBack([string]$Line) {
    $tokens = $null
    $errors = $null
    $ast = [Parser]::ParseInput($Line, [ref]$tokens, [ref]$errors)
    $command = $ast.Find({ param($node) $node -is [CommandAst] }, $true)
    $read = @($errors | ForEach-Object { "error: $($_.Message)" })
    if ($command) {
        $read += @($command.CommandElements | Select-Object -Skip 1 | ForEach-Object {
                if ($_ -is [StringConstantExpressionAst]) { $_.Value } else { "$($_.GetType().Name): $_" }
            })
    }
    $read
}

# The names offered for `$Line`, each as inserted and read back.
function Get-ZelkOffered([string]$Line) {
    @(Get-ZelkInserted $Line | ForEach-Object { @(Get-ZelkReadBack $_)[-1] })
}

function Get-ZelkStandIn([string]$Program) {
    [IO.File]::ReadAllText((Get-ZelkStandInPath $Program))
}

Assert-ZelkSame (Get-ZelkScriptErrors) @() 'the completion script parses'
Set-ZelkTestEncoding
# An empty folder: where zelk offers nothing, PowerShell's own completion of
# file names finds nothing either.
$empty = Join-Path $Build 'sandbox/powershell-empty'
New-Item -ItemType Directory -Force -Path $empty | Out-Null
Set-Location -LiteralPath $empty

# On a locked-down machine the profile's lines run constrained too; a copy,
# as PowerShell keeps a script it ran in the full language in that language.
$constrainedProfile = Join-Path $Build 'sandbox/powershell-constrained-profile.ps1'
Copy-Item -LiteralPath $Profile -Destination $constrainedProfile
$ExecutionContext.SessionState.LanguageMode = $Language
if (-not $full) { . $constrainedProfile }
$said = @(Invoke-Expression $ZelkCompletionLine 2>&1 3>&1)
Assert-ZelkSame $said @() "the README's line in $Language"
Assert-ZelkSame ([string]$ExecutionContext.SessionState.LanguageMode) $Language 'the language mode'

$lq = [char]0x2018
# PowerShell on Linux finds the program's name after a slash only.
$slashed = $BaseDir -replace '\\', '/'
foreach ($line in 'zelk fo', 'zelk.exe fo', 'zelk --wait fo', 'zelk --path fo',
    'zelk-plus --remove fo', 'zelk-plus -r fo', "zelk 'fo", 'zelk "fo', "zelk ${lq}fo",
    "zelk-plus -r 'fo", "& '$slashed/zelk.exe' fo", "& `"$slashed/zelk-plus.exe`" -r fo") {
    Assert-ZelkSame (Get-ZelkOffered $line) @('food', 'foobar', 'seafood') "offered for <$line>"
}
foreach ($line in 'zelk food fo', 'zelk --wait food fo', 'zelk --path food fo', 'zelk --help fo',
    'zelk-plus fo', 'zelk-plus --list fo', 'zelk-plus --remove food fo', 'zelk-plus -n fo') {
    Assert-ZelkSame (Get-ZelkOffered $line) @() "offered for <$line>"
}
# Texts that PowerShell would change on the way to zelk as an argument.
$rows = @(
    @("zelk '--%", @('a--%b')),
    @("zelk '~", @('~', '~/x', '~x')),
    @('zelk ~/', @('~/x')),
    @("zelk '~/x", @('~/x')),
    @("zelk '*", @('a*')),
    @("zelk 'a`"", @('a"b'))
)
foreach ($row in $rows) {
    Assert-ZelkSame (Get-ZelkOffered $row[0]) $row[1] "offered for <$($row[0])>"
}

# Every name, in table order, as offered and as PowerShell hands it to zelk.
$inserted = @(Get-ZelkInserted 'zelk ')
Assert-ZelkSame (Get-ZelkOffered 'zelk ') $registered 'every name offered, in table order'
if ($full) {
    Assert-ZelkSame ((Get-ZelkCompletion 'zelk ').CompletionMatches | ForEach-Object ListItemText) `
        $registered 'every name listed as itself'
}
$kept = Get-ZelkStandIn 'zelk.exe'
try {
    # Into a file, which the console's encoding leaves alone. Run here, not
    # in a helper: PowerShell hides what constrained code defined from
    # functions of the full language.
    $got = Join-Path $Build 'sandbox/powershell-arguments.txt'
    Set-ZelkStandIn 'zelk.exe' ('for a in "$@"; do printf "%s\n" "$a"; done >' + (ConvertTo-ZelkShellWord $got))
    for ($i = 0; $i -lt $inserted.Count; ++$i) {
        Invoke-Expression $inserted[$i]
        Assert-ZelkSame @(Get-Content -LiteralPath $got -Encoding utf8) @($registered[$i]) `
            "<$($inserted[$i])> hands on"
    }
} finally {
    Set-ZelkStandIn 'zelk.exe' $kept
}

# zelk missing, and zelk failing where a failed native command stops the
# caller.
try {
    Remove-Item -LiteralPath (Get-ZelkStandInPath 'zelk.exe')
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
