# The README's line with a zelk.exe that cannot give the completion script:
# missing (quarantined), or printing PowerShell code, writing to standard
# error and exiting with 3. Each case runs in a PowerShell of its own, as a
# new window would, in both language modes; that window shows one line,
# nothing on standard error, runs nothing of zelk's output, and a completion
# later against the failing zelk offers nothing of its output either.
param([string]$Build, [string]$BaseDir, [string]$Profile, [string]$Language, [string]$Case)
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../testing/powershell_e2e_support.ps1')

$failing = "printf '%s\n' '`$global:ZelkRan = `$true' '102 111 111'; echo zelk failed >&2; exit 3"

function Get-ZelkOffered([string]$Line) {
    @((TabExpansion2 -inputScript $Line -cursorColumn $Line.Length).CompletionMatches |
            ForEach-Object CompletionText)
}

if ($Case) {
    # The window: its screen is this PowerShell's output.
    Enter-ZelkSandbox $Build $BaseDir
    $empty = Join-Path $Build 'sandbox/powershell-empty'
    New-Item -ItemType Directory -Force -Path $empty | Out-Null
    Set-Location -LiteralPath $empty
    $working = [IO.File]::ReadAllText((Get-ZelkStandInPath 'zelk.exe'))
    if ($Case -eq 'missing') {
        Remove-Item -LiteralPath (Get-ZelkStandInPath 'zelk.exe')
    } else {
        Set-ZelkStandIn 'zelk.exe' $failing
    }
    # As a window runs its profile.
    $ErrorActionPreference = 'Continue'
    $ExecutionContext.SessionState.LanguageMode = $Language
    . $Profile
    Invoke-Expression $ZelkCompletionLine
    "ran: $([bool]$global:ZelkRan)"
    # Loaded while zelk worked, then completing while it fails.
    Set-ZelkStandIn 'zelk.exe' $working
    Invoke-Expression $ZelkCompletionLine
    Set-ZelkStandIn 'zelk.exe' $failing
    "offered: $(Get-ZelkOffered 'zelk fo')"
    "ran: $([bool]$global:ZelkRan)"
    exit 0
}

# The tests name the PowerShell that runs them.
$pwsh = $env:ZELK_PWSH
$child = $PSCommandPath
$errors = Join-Path $Build 'sandbox/powershell-startup-errors.txt'
$warning = 'WARNING: zelk --completion powershell did not run: no completion of zelk names'
foreach ($language in 'FullLanguage', 'ConstrainedLanguage') {
    foreach ($case in 'missing', 'failing') {
        $shown = @(& $pwsh -NoProfile -NonInteractive -File $child -Build $Build -BaseDir $BaseDir `
                -Profile $Profile -Language $language -Case $case 2>$errors)
        Assert-ZelkSame $LASTEXITCODE 0 "$case, $language`: exit code"
        Assert-ZelkSame $shown @($warning, 'ran: False', 'offered: ', 'ran: False') "$case, $language`: shown"
        Assert-ZelkSame @(Get-Content -LiteralPath $errors) @() "$case, $language`: standard error"
    }
}
Exit-ZelkTest
