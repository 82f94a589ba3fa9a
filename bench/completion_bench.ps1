# Run by bench/completion.sh: TabExpansion2 on "zelk <partial>" against the
# zelk --complete-codes run it makes, per partial, over rounds that time both one
# after the other; round 0 warms up and is left out. Prints medians with
# quartiles in brackets, the difference taken round by round.
param([string]$Mirror, [int]$Rounds = 20)
$ErrorActionPreference = 'Stop'
New-PSDrive -Name D -PSProvider FileSystem -Root $Mirror | Out-Null
# The profile's line, then the README's.
Set-Alias -Name zelk -Value "D:\desktop\系统工具\tovrik\zelk.exe"
try { $zelkScript = zelk --completion powershell 2>$null | Out-String; if ($LASTEXITCODE -ne 0) { throw } Invoke-Expression $zelkScript } catch { Write-Warning 'zelk --completion powershell did not run: no completion of zelk names' }

function Get-Quartiles([double[]]$Values) {
    $sorted = $Values | Sort-Object
    $at = { param($q) $sorted[[int][Math]::Floor($q * ($sorted.Count - 1))] }
    '{0:N1} ms ({1:N1}-{2:N1})' -f (& $at 0.5), (& $at 0.25), (& $at 0.75)
}

# All names, half of them by prefix, a few, one.
$partials = '', 'app-', '工具-999', 'trivial'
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

"PowerShell $($PSVersionTable.PSVersion), 10,000 names, $Rounds rounds"
''
'| partial | names offered | TabExpansion2 | zelk --complete-codes | difference |'
'|---|---:|---:|---:|---:|'
foreach ($partial in $partials) {
    $entry = $times[$partial]
    $difference = for ($i = 0; $i -lt $entry.tab.Count; ++$i) { $entry.tab[$i] - $entry.native[$i] }
    '| "{0}" | {1:N0} | {2} | {3} | {4} |' -f $partial, $entry.offered, (Get-Quartiles $entry.tab),
        (Get-Quartiles $entry.native), (Get-Quartiles $difference)
}
