# Dot-sourced by the tests' PowerShell scripts (pwsh on Linux, started by
# RunPowerShellScript). Enter-ZelkSandbox maps drive D: to a folder that
# mirrors the sandbox's D: folder, where zelk.exe and zelk-plus.exe of the
# base directory are small stand-ins that start the installed programs under
# the sandbox's Wine, so that the profile's own lines run unchanged. Checks
# count their failures; Exit-ZelkTest turns the count into the exit code.

$script:ZelkFailures = 0
# Errors in the test's log without colour codes.
$PSStyle.OutputRendering = 'PlainText'

# The README's line that loads zelk's completion script in a profile.
$ZelkCompletionLine = 'try { $zelkScript = zelk --completion powershell 2>$null | Out-String; ' +
    'if ($LASTEXITCODE -ne 0) { throw } Invoke-Expression $zelkScript } catch { Write-Warning ' +
    '''zelk --completion powershell did not run: no completion of zelk names'' }'

function Format-ZelkItems($Items) {
    (@($Items) | ForEach-Object { "[$_]" }) -join ' '
}

# Compares two lists item by item, case-sensitively; $null is the empty list.
function Assert-ZelkSame($Actual, $Expected, [string]$What) {
    $a = if ($null -eq $Actual) { @() } else { @($Actual) }
    $e = if ($null -eq $Expected) { @() } else { @($Expected) }
    $same = $a.Count -eq $e.Count
    for ($i = 0; $same -and $i -lt $a.Count; ++$i) {
        $same = [string]$a[$i] -ceq [string]$e[$i]
    }
    if (-not $same) {
        $script:ZelkFailures++
        # The log is UTF-8 whatever encoding the test has set.
        $encoding = [Console]::OutputEncoding
        [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
        Write-Host "FAILED: $What"
        Write-Host "  expected: $(Format-ZelkItems $e)"
        Write-Host "  actual:   $(Format-ZelkItems $a)"
        [Console]::OutputEncoding = $encoding
    }
}

function Exit-ZelkTest {
    if ($script:ZelkFailures -gt 0) {
        Write-Host "$($script:ZelkFailures) check(s) failed"
        exit 1
    }
    exit 0
}

function ConvertTo-ZelkShellWord([string]$Text) {
    "'" + ($Text -replace "'", "'\''") + "'"
}

# The Linux path of a Windows path on drive D:, in the folder `$Root`.
function Get-ZelkDrivePath([string]$Root, [string]$WindowsPath) {
    if ($WindowsPath -notmatch '^[Dd]:\\(.*)$') { throw "not on drive D: $WindowsPath" }
    Join-Path $Root ($Matches[1] -replace '\\', '/')
}

function Enter-ZelkSandbox([string]$Build, [string]$BaseDir) {
    $script:ZelkWineRun = Join-Path $Build 'wine-run'
    $script:ZelkDriveD = Join-Path $Build 'sandbox/drive_d'
    $mirror = Join-Path $Build 'sandbox/powershell-d'
    Remove-Item -LiteralPath $mirror -Recurse -Force -ErrorAction Ignore
    $script:ZelkStandIns = Get-ZelkDrivePath $mirror $BaseDir
    New-Item -ItemType Directory -Force -Path $script:ZelkStandIns | Out-Null
    foreach ($program in 'zelk.exe', 'zelk-plus.exe') {
        Set-ZelkStandIn $program ('exec ' + (ConvertTo-ZelkShellWord $script:ZelkWineRun) + ' ' +
            (ConvertTo-ZelkShellWord "$BaseDir\$program") + ' "$@"')
    }
    New-PSDrive -Name D -PSProvider FileSystem -Root $mirror -Scope Global | Out-Null
}

function Get-ZelkStandInPath([string]$Program) {
    Join-Path $script:ZelkStandIns $Program
}

# The stand-in for `$Program` of the base directory, as a shell script.
function Set-ZelkStandIn([string]$Program, [string]$Script) {
    $path = Get-ZelkStandInPath $Program
    if (-not $Script.StartsWith('#!')) { $Script = "#!/bin/sh`n$Script`n" }
    [IO.File]::WriteAllText($path, $Script)
    [IO.File]::SetUnixFileMode($path, 'UserRead, UserWrite, UserExecute')
}

# Where a file of the sandbox's own D: drive is, for Linux.
function Get-ZelkSandboxPath([string]$WindowsPath) {
    Get-ZelkDrivePath $script:ZelkDriveD $WindowsPath
}
