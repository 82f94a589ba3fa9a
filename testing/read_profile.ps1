# What PowerShell makes of a profile, for the tests to compare. For each FILE
# given, FILE.report lists the errors in reading it, then, in the file's
# order, each function it defines: "NAME runs [WORD] [WORD]..." for a body
# that is one `&` call, each word as PowerShell evaluates it, else
# "NAME is TEXT" with the definition's own text; then each alias it defines,
# by name: "NAME calls [VALUE]". An alias outranks a function of its name.
# Without -CodePage each file is dot-sourced, as PowerShell runs a profile.
# With it, the file's bytes are decoded in each code page NNN, as Windows
# PowerShell 5.1 decodes a script without byte-order mark, and parsed, into
# FILE.NNN.report.
using namespace System.Management.Automation.Language

[CmdletBinding(PositionalBinding = $false)]
param(
  # Code pages, separated by commas.
  [string] $CodePage = '',
  [Parameter(Mandatory, ValueFromRemainingArguments)] [string[]] $Path
)
Set-StrictMode -Version 3
$ErrorActionPreference = 'Stop'

# A word of the call: bare words and quoted strings as PowerShell expands
# them, @args as it is; nothing else is run.
function Get-Word([CommandElementAst] $element) {
  if ($element -is [VariableExpressionAst] -and $element.Splatted) {
    return '@' + $element.VariablePath.UserPath
  }
  if ($element -is [StringConstantExpressionAst]) { return $element.Value }
  if ($element -is [ExpandableStringExpressionAst]) {
    return [string](& ([scriptblock]::Create($element.Extent.Text)))
  }
  return '?' + $element.Extent.Text
}

function Get-FunctionLine([FunctionDefinitionAst] $function) {
  $body = $function.Body
  $statements = @(if ($body.EndBlock) { $body.EndBlock.Statements })
  if ($null -eq $function.Parameters -and $null -eq $body.ParamBlock -and
      $null -eq $body.BeginBlock -and $null -eq $body.ProcessBlock -and
      $statements.Count -eq 1 -and $statements[0] -is [PipelineAst] -and
      $statements[0].PipelineElements.Count -eq 1) {
    $command = $statements[0].PipelineElements[0]
    if ($command -is [CommandAst] -and $command.InvocationOperator -eq [TokenKind]::Ampersand -and
        $command.Redirections.Count -eq 0) {
      $words = foreach ($element in $command.CommandElements) { '[' + (Get-Word $element) + ']' }
      return $function.Name + ' runs ' + ($words -join ' ')
    }
  }
  return $function.Name + ' is ' + $function.Extent.Text
}

# Set-Alias NAME VALUE, or with -Name and -Value; nothing else is read.
function Get-AliasLine([CommandAst] $command) {
  $named = @{}
  $positional = @()
  $elements = @($command.CommandElements | Select-Object -Skip 1)
  for ($i = 0; $i -lt $elements.Count; ++$i) {
    if ($elements[$i] -is [CommandParameterAst]) {
      $parameter = $elements[$i].ParameterName
      $named[$parameter] = Get-Word $elements[++$i]
    } else {
      $positional += Get-Word $elements[$i]
    }
  }
  $name = if ($named.ContainsKey('Name')) { $named['Name'] } else { $positional[0] }
  $value = if ($named.ContainsKey('Value')) { $named['Value'] } else { $positional[-1] }
  return $name + ' calls [' + $value + ']'
}

function Write-Report([string] $file, [string[]] $lines) {
  $text = -join ($lines | ForEach-Object { $_ + "`n" })
  [IO.File]::WriteAllText($file, $text, [Text.UTF8Encoding]::new($false))
}

# The last definition of each name counts, as when the script runs.
function Get-DefinedFunctions([Ast] $script) {
  $byName = @{}
  foreach ($function in $script.FindAll({ $args[0] -is [FunctionDefinitionAst] }, $false)) {
    $byName[$function.Name] = $function
  }
  return @($byName.Values | Sort-Object { $_.Extent.StartOffset })
}

function Read-AsProfile([string] $file) {
  $aliasesBefore = @{}
  foreach ($alias in Get-Alias) { $aliasesBefore[$alias.Name] = $alias.Definition }
  $lines = & {
    try {
      . $file
    } catch [System.Management.Automation.ParseException] {
      foreach ($e in $_.Exception.Errors) { "error: line $($e.Extent.StartLineNumber): $($e.Message)" }
      return
    } catch {
      "error: $($_.Exception.Message)"
    }
    $defined = @(Get-ChildItem function: | Where-Object { $_.ScriptBlock.File -eq $file } |
        Sort-Object { $_.ScriptBlock.Ast.Extent.StartOffset })
    foreach ($function in $defined) { Get-FunctionLine $function.ScriptBlock.Ast }
    foreach ($alias in Get-Alias | Sort-Object Name) {
      if ($aliasesBefore[$alias.Name] -cne $alias.Definition) {
        $alias.Name + ' calls [' + $alias.Definition + ']'
      }
    }
  }
  Write-Report "$file.report" @($lines)
}

function Read-InCodePage([string] $file, [int] $codePage) {
  $text = [Text.Encoding]::GetEncoding($codePage).GetString([IO.File]::ReadAllBytes($file))
  $tokens = $null
  $errors = $null
  $script = [Parser]::ParseInput($text, [ref] $tokens, [ref] $errors)
  $lines = @(foreach ($e in $errors) { "error: line $($e.Extent.StartLineNumber): $($e.Message)" })
  $lines += foreach ($function in Get-DefinedFunctions $script) { Get-FunctionLine $function }
  $aliases = @{}
  foreach ($command in $script.FindAll({ $args[0] -is [CommandAst] }, $false)) {
    if (@('Set-Alias', 'New-Alias') -contains $command.GetCommandName()) {
      $line = Get-AliasLine $command
      $aliases[$line.Substring(0, $line.IndexOf(' '))] = $line
    }
  }
  $lines += foreach ($name in $aliases.Keys | Sort-Object) { $aliases[$name] }
  Write-Report "$file.$codePage.report" $lines
}

[Text.Encoding]::RegisterProvider([Text.CodePagesEncodingProvider]::Instance)
foreach ($file in $Path) {
  $file = (Resolve-Path -LiteralPath $file).ProviderPath
  if ($CodePage -eq '') {
    Read-AsProfile $file
  } else {
    foreach ($page in $CodePage.Split(',')) { Read-InCodePage $file ([int] $page) }
  }
}
