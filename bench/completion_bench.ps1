# Run by bench/completion.sh, once per language mode, each in a PowerShell of
# its own so that neither runs warmer than the other: TabExpansion2 on
# "zelk <partial>" against the zelk --complete-codes run it makes, per
# partial, over rounds that time both one after the other; round 0 warms up
# and is left out. In ConstrainedLanguage the README's line runs after the
# mode is set, as a locked-down machine runs the profile (the functions here
# keep the full language, as PowerShell's own TabExpansion2 does). The times
# go to -Out; a last run with -Report (the folder of both) prints them side
# by side: medians with quartiles in brackets, the difference and the ratio
# taken round by round.
param([string]$Mirror, [int]$Rounds = 20, [string]$Language = 'FullLanguage', [string]$Out,
    [string]$Report)
$ErrorActionPreference = 'Stop'

# All names, half of them by prefix, a few, one.
$partials = '', 'app-', '工具-999', 'trivial'

function Measure-ZelkCompletion {
    $times = @{}
    foreach ($partial in $partials) { $times[$partial] = @{ tab = @(); native = @(); offered = 0 } }
    for ($round = 0; $round -le $Rounds; ++$round) {
        foreach ($partial in $partials) {
            $line = "zelk $partial"
            $result = $null
            $tab = (Measure-Command { $result = TabExpansion2 -inputScript $line -cursorColumn $line.Length }).TotalMilliseconds
            $codes = @([int[]][char[]]$partial)
            $native = (Measure-Command { $null = @(zelk --complete-codes @codes) }).TotalMilliseconds
            if ($round -eq 0) { continue }
            $entry = $times[$partial]
            $entry.tab += $tab
            $entry.native += $native
            $entry.offered = $result.CompletionMatches.Count
        }
    }
    @{ language = $Language; rounds = $Rounds; version = "$($PSVersionTable.PSVersion)"; times = $times }
}

function Get-Quartiles([double[]]$Values, [string]$Format = '{0:N1} ms ({1:N1}-{2:N1})') {
    $sorted = $Values | Sort-Object
    $at = { param($q) $sorted[[int][Math]::Floor($q * ($sorted.Count - 1))] }
    $Format -f (& $at 0.5), (& $at 0.25), (& $at 0.75)
}

if ($Report) {
    $runs = @('FullLanguage', 'ConstrainedLanguage' | ForEach-Object {
            Import-Clixml -LiteralPath (Join-Path $Report "completion-$_.xml") })
    "PowerShell $($runs[0].version), 10,000 names, $($runs[0].rounds) rounds"
    ''
    '| partial | names offered | language | TabExpansion2 | zelk --complete-codes | difference | ratio |'
    '|---|---:|---|---:|---:|---:|---:|'
    foreach ($partial in $partials) {
        foreach ($run in $runs) {
            $entry = $run.times[$partial]
            $difference = for ($i = 0; $i -lt $entry.tab.Count; ++$i) { $entry.tab[$i] - $entry.native[$i] }
            $ratio = for ($i = 0; $i -lt $entry.tab.Count; ++$i) { $entry.tab[$i] / $entry.native[$i] }
            '| "{0}" | {1:N0} | {2} | {3} | {4} | {5} | {6} |' -f $partial, $entry.offered, $run.language,
                (Get-Quartiles $entry.tab), (Get-Quartiles $entry.native), (Get-Quartiles $difference),
                (Get-Quartiles $ratio '{0:N2} ({1:N2}-{2:N2})')
        }
    }
    return
}

New-PSDrive -Name D -PSProvider FileSystem -Root $Mirror | Out-Null
# The profile's line, then the README's in the mode asked for.
Set-Alias -Name zelk -Value "D:\desktop\系统工具\tovrik\zelk.exe"
$ExecutionContext.SessionState.LanguageMode = $Language
try { $zelkScript = zelk --completion powershell 2>$null | Out-String; if ($LASTEXITCODE -ne 0) { throw } Invoke-Expression $zelkScript } catch { Write-Warning 'zelk --completion powershell did not run: no completion of zelk names' }
Export-Clixml -LiteralPath $Out -InputObject (Measure-ZelkCompletion)
