# A new profile and upgraded ones (with a byte-order mark, and without one
# in a code page that cannot hold the path), as zelk-path left them, read by PowerShell: zelk and
# zelk-plus hand their program exactly the arguments that a direct call of
# the program in the base directory hands it, whatever PowerShell would bind
# differently for a function (--, -name:value, a,b). The programs are
# stand-ins that print each argument they get on a line of its own.
param([string]$Build, [string]$BaseDir, [string]$NewProfile, [string]$UpgradedProfile,
    [string]$AsciiProfile)
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../testing/powershell_e2e_support.ps1')

Enter-ZelkSandbox $Build $BaseDir
foreach ($program in 'zelk.exe', 'zelk-plus.exe') {
    Set-ZelkStandIn $program 'for a in "$@"; do printf "<%s>\n" "$a"; done'
}

# Typed after the command's name, as PowerShell source.
$lines = @(
    'app -- x'
    'app build -- --prod'
    'app -p:Configuration=Release'
    'app -o:out.txt -v'
    'app a,b'
    'app -- -- x'
    'app -x:y -- -z'
    'app --name=value -'
    "app '' x"
    'app "" x'
    "app 'a b' `"c d`""
    "app 'say `"hi`"' x"
    'app $null x'
    'app @(1, 2) 3'
    'app @splat'
    'app 007 1e3 0x10 -5'
    'app 工具 😀 编辑 器'
    "app 'C:\dir\' x"
    'app C:\dir\ x'
    'app --% a "b c" -- -p:x'
    '--path app'
    '--wait app -v:1'
    'app $((1, 2))'
)

$splat = @('a b', '--', '-c:d')
# Locked-down machines run the profile in ConstrainedLanguage, where the
# ASCII form builds the path too. The checks are inline: PowerShell hides
# what constrained code defined from functions of the full language. Copies,
# as PowerShell keeps a script it ran in the full language in that language.
foreach ($language in 'FullLanguage', 'ConstrainedLanguage') {
    $profiles = @($NewProfile, $UpgradedProfile, $AsciiProfile)
    if ($language -ne 'FullLanguage') {
        $profiles = @(foreach ($profilePath in $profiles) {
                Copy-Item -LiteralPath $profilePath -Destination "$profilePath.$language.ps1"
                "$profilePath.$language.ps1"
            })
        $ExecutionContext.SessionState.LanguageMode = $language
    }
    # A fresh scope per profile, as each PowerShell window is a session of
    # its own.
    foreach ($profilePath in $profiles) {
        & {
            . $profilePath
            foreach ($name in 'zelk', 'zelk-plus') {
                $after = "after $profilePath in $language"
                $command = Get-Command $name
                Assert-ZelkSame ([string]$command.CommandType) 'Alias' "$name is an alias, $after"
                Assert-ZelkSame $command.ResolvedCommand.Path (Get-ZelkStandInPath "$name.exe") `
                    "$name resolves to the program in the base directory, $after"
                foreach ($line in $lines) {
                    $through = @(Invoke-Expression "$name $line")
                    $directly = @(Invoke-Expression "& '$BaseDir\$name.exe' $line")
                    Assert-ZelkSame $through $directly "$name $line, $after"
                }
            }
            # The stand-ins ran, so equal lists are not two empty ones.
            Assert-ZelkSame @(zelk app -- x) @('<app>', '<-->', '<x>') "zelk app -- x, $after"
        }
    }
}
Exit-ZelkTest
