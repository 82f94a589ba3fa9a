# What zelk and zelk-plus are once Windows PowerShell's console has run a
# user's profiles: for each FOLDER given, its profile.ps1 and then its
# Microsoft.PowerShell_profile.ps1 (each where it exists) run one after the
# other in a fresh session, as at a start, and FOLDER/report lists each error
# they raised ("error: MESSAGE"), then "NAME: alias VALUE", "NAME: TEXT" (a
# function's or filter's own text) or "NAME: none" for zelk and zelk-plus.
param([Parameter(Mandatory, ValueFromRemainingArguments)] [string[]] $Folder)
Set-StrictMode -Version 3
$ErrorActionPreference = 'Stop'

function Get-Resolution([System.Management.Automation.PowerShell] $ps, [string] $name) {
  $null = $ps.AddScript(
    'param($n) $c = Get-Command -Name $n -ErrorAction Ignore | Select-Object -First 1
     if ($null -eq $c) { "none" }
     elseif ($c.CommandType -eq "Alias") { "alias " + $c.Definition }
     else { $c.ScriptBlock.Ast.Extent.Text }').AddArgument($name)
  $answer = $ps.Invoke()
  $ps.Commands.Clear()
  return "${name}: " + ($answer -join ' ')
}

foreach ($folder in $Folder) {
  $folder = (Resolve-Path -LiteralPath $folder).ProviderPath
  $ps = [powershell]::Create()
  $lines = @()
  foreach ($file in 'profile.ps1', 'Microsoft.PowerShell_profile.ps1') {
    $path = Join-Path $folder $file
    if (-not (Test-Path -LiteralPath $path)) { continue }
    $null = $ps.AddScript('. ' + "'" + ($path -replace "'", "''") + "'")
    try {
      $null = $ps.Invoke()
    } catch {
      $lines += "error: $($_.Exception.Message)"
    }
    foreach ($e in $ps.Streams.Error) { $lines += "error: $($e.Exception.Message)" }
    $ps.Streams.Error.Clear()
    $ps.Commands.Clear()
  }
  $lines += Get-Resolution $ps 'zelk'
  $lines += Get-Resolution $ps 'zelk-plus'
  $ps.Dispose()
  $text = -join ($lines | ForEach-Object { $_ + "`n" })
  [IO.File]::WriteAllText((Join-Path $folder 'report'), $text, [Text.UTF8Encoding]::new($false))
}
