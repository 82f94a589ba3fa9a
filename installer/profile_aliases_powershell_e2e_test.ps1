# The profile written by zelk-path, read by PowerShell: its commands start
# the installed programs with their arguments, and the Chinese text of names,
# paths and arguments arrives whole with a UTF-8 console encoding.
param([string]$Build, [string]$BaseDir, [string]$Profile, [string]$MyApp)
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../testing/powershell_e2e_support.ps1')

Enter-ZelkSandbox $Build $BaseDir
. $Profile
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false

$listed = @(zelk)
Assert-ZelkSame $LASTEXITCODE 0 'zelk: exit code'
Assert-ZelkSame $listed @(
    '', '已注册 2 个程序:', '',
    "  myapp        $MyApp",
    '  编辑器-新版  D:\工具\编辑器.exe') 'zelk lists the programs'

# The probe reports its folder first, then each argument as it got it.
$report = @(zelk myapp a b 工具)
Assert-ZelkSame $LASTEXITCODE 0 'zelk myapp: exit code'
Assert-ZelkSame ($report | Select-Object -Skip 1) @("[$MyApp]", '[a]', '[b]', '[工具]') `
    'zelk myapp a b 工具 starts myapp with those arguments'

Assert-ZelkSame @(zelk --path 编辑) @('D:\工具\编辑器.exe') 'zelk --path 编辑'
# PowerShell on Linux writes the parent with a slash.
Assert-ZelkSame @(zelk --path 编辑 | Split-Path) @('D:/工具') 'zelk --path 编辑 | Split-Path'
Assert-ZelkSame (Get-Command zelk).ResolvedCommand.Path (Get-ZelkStandInPath 'zelk.exe') `
    'Get-Command zelk resolves to zelk.exe in the base directory'

$managed = @(zelk-plus --list)
Assert-ZelkSame $LASTEXITCODE 0 'zelk-plus --list: exit code'
Assert-ZelkSame $managed @(
    '', '已注册 2 个程序:', '',
    '  myapp', "    -> $MyApp",
    '  编辑器-新版', '    -> D:\工具\编辑器.exe',
    '', '按 Enter 键退出...') 'zelk-plus --list lists the programs'
Exit-ZelkTest
