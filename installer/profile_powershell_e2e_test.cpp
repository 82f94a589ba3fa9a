// zelk-path's profile lines as PowerShell reads them: PowerShell 7 runs each
// resulting profile as it runs a profile, and PowerShell's parser reads the
// lines written into a profile without byte-order mark in the code pages in
// which Windows PowerShell 5.1 would decode them.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base_dir.h"
#include "e2e_support.h"
#include "expected_install_lines.h"
#include "powershell_test_support.h"
#include "profile_addition.h"
#include "profile_starting_states.h"
#include "unix_command.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace fs = std::filesystem;

namespace {

// Leaves testing/read_profile.ps1's report beside each of `files`; with
// `codePages` (separated by commas) one per code page.
void ReadWithPowerShell(const std::vector<std::wstring>& files, const std::string& codePages) {
  std::vector<std::string> arguments = {"-File",
                                        std::string(ZELK_SOURCE_DIR) + "/testing/read_profile.ps1"};
  if (!codePages.empty()) {
    arguments.push_back("-CodePage");
    arguments.push_back(codePages);
  }
  for (const std::wstring& file : files) arguments.push_back(UnixPathOf(file));
  ASSERT_EQ(RunPowerShell(arguments, kWorkDir), 0);
}

std::string ReportOf(const std::vector<std::string>& lines) {
  std::string report;
  for (const std::string& line : lines) report += line + "\n";
  return report;
}

std::wstring ProfilesFolder() {
  std::wstring folder = std::wstring(kWorkDir) + L"\\profiles";
  fs::create_directories(fs::path(folder));
  return folder;
}

using ProfileInPowerShellTest = InstallerTest;

TEST_F(ProfileInPowerShellTest, EveryStartingStateAsPowerShellRunsIt) {
  ASSERT_EQ(GetACP(), 1252u) << "the starting states are those of code page 1252";
  const std::vector<ProfileStartingState> states = ProfileStartingStates();
  const std::wstring folder = ProfilesFolder();
  std::vector<std::wstring> files;
  for (const ProfileStartingState& state : states) {
    std::string output;
    EXPECT_EQ(RunFrom(state, output), 0) << state.state;
    files.push_back(folder + L"\\" + std::to_wstring(files.size()) + L".ps1");
    ASSERT_TRUE(CopyFileW(ProfileFile().c_str(), files.back().c_str(), FALSE)) << state.state;
  }
  ReadWithPowerShell(files, "");
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_EQ(ReadFileBytes(files[i] + L".report"), ReportOf(states[i].functions))
        << states[i].state;
  }
}

// The report's definition lines, those of zelk's own commands only with
// `withOurs`; no errors, whose messages run over several lines.
std::string Definitions(const std::string& report, bool withOurs) {
  const std::string base = "[" + ToUtf8(kBaseDir) + "\\";
  std::string kept;
  size_t start = 0;
  while (start < report.size()) {
    const size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end - start + 1);
    start = end + 1;
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || line.compare(0, 6, "error:") == 0) continue;
    const std::string name = line.substr(0, blank);
    bool definition = false;
    for (const char* verb : {" runs ", " calls ", " is "}) {
      definition = definition || line.compare(blank, std::string(verb).size(), verb) == 0;
    }
    const bool ours = (name == "zelk" || name == "zelk-plus") &&
                      (line.compare(blank, 6 + base.size(), " runs " + base) == 0 ||
                       line.compare(blank, 7 + base.size(), " calls " + base) == 0);
    if (definition && (withOurs || !ours)) kept += line;
  }
  return kept;
}

// PowerShell runs each uninstalled profile without error and finds there
// exactly what the user had defined before the installation.
TEST_F(ProfileInPowerShellTest, EveryStartingStateUninstalledAsPowerShellRunsIt) {
  ASSERT_EQ(GetACP(), 1252u) << "the starting states are those of code page 1252";
  const std::vector<ProfileStartingState> states = ProfileStartingStates();
  const std::wstring folder = ProfilesFolder();
  std::vector<std::wstring> files;
  for (const ProfileStartingState& state : states) {
    std::string output;
    RunFrom(state, output);
    EXPECT_EQ(Run(L" --uninstall", output), 0) << state.state;
    const std::wstring stem = folder + L"\\" + std::to_wstring(files.size() / 2);
    files.push_back(stem + L".before.ps1");
    WriteFileBytes(files.back(), state.before);
    files.push_back(stem + L".after.ps1");
    ASSERT_TRUE(CopyFileW(ProfileFile().c_str(), files.back().c_str(), FALSE)) << state.state;
  }
  ReadWithPowerShell(files, "");
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string before = ReadFileBytes(files[2 * i] + L".report");
    const std::string after = ReadFileBytes(files[2 * i + 1] + L".report");
    // A file of the user's that neither run could change keeps its own errors.
    if (ReadFileBytes(files[2 * i]) != ReadFileBytes(files[2 * i + 1])) {
      EXPECT_EQ(after.find("error:"), std::string::npos) << states[i].state << "\n" << after;
    }
    EXPECT_EQ(Definitions(after, false), Definitions(before, false)) << states[i].state;
    EXPECT_EQ(Definitions(after, true), Definitions(after, false))
        << states[i].state << ": nothing of zelk's is left";
  }
}

// The profile files of each folder run as a start runs them, by
// testing/resolve_zelk.ps1, which leaves its report in the folder.
void ResolveWithPowerShell(const std::vector<std::wstring>& folders) {
  std::vector<std::string> arguments = {"-File",
                                        std::string(ZELK_SOURCE_DIR) + "/testing/resolve_zelk.ps1"};
  for (const std::wstring& folder : folders) arguments.push_back(UnixPathOf(folder));
  ASSERT_EQ(RunPowerShell(arguments, kWorkDir), 0);
}

void CopyProfilesInto(const std::wstring& folder, const std::wstring& hostFile) {
  fs::create_directories(fs::path(folder));
  for (const std::wstring& file : {ProfileFile(), hostFile}) {
    if (FileExists(file)) {
      const std::wstring name = file.substr(file.rfind(L'\\'));
      ASSERT_TRUE(CopyFileW(file.c_str(), (folder + name).c_str(), FALSE));
    }
  }
}

// The user's own zelk, in each form PowerShell reads, here or in the current
// host's profile, keeps its name after zelk-path and after the
// uninstallation, and zelk's commands come where the user has none; no
// profile raises an error at start, not even over a read-only alias made in
// a way not read here.
TEST_F(ProfileInPowerShellTest, TheUsersOwnZelkStaysInChargeAndNothingFailsAtStart) {
  ASSERT_EQ(GetACP(), 1252u) << "the lines are those of code page 1252";
  const std::string ours;  // zelk's own
  const std::string getDate = "alias Get-Date";
  const std::wstring hostFile = ProfileFolder() + L"\\Microsoft.PowerShell_profile.ps1";
  const std::string hostLine = " 已由 " + ToUtf8(hostFile) + " 定义，保留不变。\n";
  const std::string hasFunctions = "PowerShell profile 已包含 zelk 函数。\n";
  const std::string bothHost = "Set-Alias zelk Get-Date\r\nSet-Alias zelk-plus Get-Date\r\n";
  struct Case {
    const char* state;
    std::string profile;  // "-" for none
    std::string hostProfile;
    std::string zelk;  // "" for zelk's own
    std::string zelkPlus;
    std::string lines;  // zelk-path's profile step
  };
  const Case cases[] = {
      {"alias in a comment", "# Set-Alias zelk Get-Date\r\n", "-", ours, ours, CreatedLine()},
      {"function in a block comment", "<#\r\nfunction zelk { 'mine' }\r\n#>\r\n", "-", ours, ours,
       CreatedLine()},
      {"alias in a here-string", "$x = @'\r\nSet-Alias zelk Get-Date\r\n'@\r\n", "-", ours, ours,
       CreatedLine()},
      {"sal", "sal zelk Get-Date\r\n", "-", getDate, ours, CreatedLine()},
      {"value first", "Set-Alias -Value Get-Date -Name zelk\r\n", "-", getDate, ours,
       CreatedLine()},
      {"ReadOnly", "Set-Alias -Option ReadOnly -Name zelk -Value Get-Date\r\n", "-", getDate, ours,
       CreatedLine()},
      {"AllScope", "New-Alias -Option AllScope zelk Get-Date\r\n", "-", getDate, ours,
       CreatedLine()},
      {"Constant", "nal zelk-plus Get-Date -Option Constant\r\n", "-", ours, getDate,
       CreatedLine()},
      {"function with a scope", "function global:zelk { 'mine' }\r\n", "-",
       "function global:zelk { 'mine' }", ours, CreatedLine()},
      {"filter", "filter zelk-plus { $_ }\r\n", "-", ours, "filter zelk-plus { $_ }",
       CreatedLine()},
      {"read-only alias made by splatting",
       "$a = @{ Name = 'zelk'; Value = 'Get-Date'; Option = 'ReadOnly' }\r\nSet-Alias @a\r\n", "-",
       getDate, ours, CreatedLine()},
      {"the user's wrapper after the earlier function",
       kOldZelkAscii + kOldPlusAscii + "function zelk { 'wrapped' }\r\n", "-",
       "function zelk { 'wrapped' }", ours, CreatedLine()},
      {"the current host's function", "-", "function zelk { 'host' }\r\n",
       "function zelk { 'host' }", ours, "zelk" + hostLine + CreatedLine()},
      {"the current host's both", "# mine\r\n", bothHost, getDate, getDate,
       "zelk 和 zelk-plus" + hostLine + hasFunctions},
      {"the current host's both, no profile.ps1", "-", bothHost, getDate, getDate,
       "zelk 和 zelk-plus" + hostLine + hasFunctions},
  };
  const std::wstring onPath = std::wstring(kMachinePath) + L";" + kBaseDir;
  const std::wstring folder = ProfilesFolder();
  std::vector<std::wstring> folders;
  for (const Case& c : cases) {
    ResetUserState();
    WriteMachinePathValue(StringValue(REG_EXPAND_SZ, onPath));
    fs::create_directories(fs::path(ProfileFolder()));
    if (c.profile != "-") WriteFileBytes(ProfileFile(), c.profile);
    if (c.hostProfile != "-") WriteFileBytes(hostFile, c.hostProfile);
    std::string output;
    EXPECT_EQ(Run(L"", output), 0) << c.state;
    const bool written = c.lines.find(CreatedLine()) != std::string::npos;
    EXPECT_EQ(output, InstallOutput("zelk 已在 PATH 中: " + ToUtf8(kBaseDir) + "\n", c.lines,
                                    written ? Closing::kCompleted : Closing::kAlreadyInstalled))
        << c.state;
    if (!written) {
      EXPECT_EQ(FileExists(ProfileFile()), c.profile != "-") << c.state;
    }
    EXPECT_EQ(ReadFileBytes(hostFile), c.hostProfile == "-" ? "" : c.hostProfile) << c.state;
    const std::wstring stem = folder + L"\\" + std::to_wstring(folders.size() / 2);
    folders.push_back(stem + L"-installed");
    CopyProfilesInto(folders.back(), hostFile);
    EXPECT_EQ(Run(L" --uninstall", output), 0) << c.state << "\n" << output;
    folders.push_back(stem + L"-uninstalled");
    CopyProfilesInto(folders.back(), hostFile);
  }
  ResolveWithPowerShell(folders);
  const std::string base = "alias " + ToUtf8(kBaseDir) + "\\";
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    const std::string installed =
        "zelk: " + (c.zelk.empty() ? base + "zelk.exe" : c.zelk) +
        "\nzelk-plus: " + (c.zelkPlus.empty() ? base + "zelk-plus.exe" : c.zelkPlus) + "\n";
    const std::string uninstalled = "zelk: " + (c.zelk.empty() ? "none" : c.zelk) +
                                    "\nzelk-plus: " + (c.zelkPlus.empty() ? "none" : c.zelkPlus) +
                                    "\n";
    EXPECT_EQ(ReadFileBytes(folders[2 * i] + L"\\report"), installed) << c.state;
    EXPECT_EQ(ReadFileBytes(folders[2 * i + 1] + L"\\report"), uninstalled) << c.state;
  }
}

std::string InCodePage(const std::wstring& text, unsigned codePage) {
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(codePage, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), length, &bytes[0], size, nullptr, nullptr);
  return bytes;
}

// Windows PowerShell 5.1 decodes a script without byte-order mark in the
// ANSI code page. The installer writes the lines in that code page where it
// holds the base directory, readable there; elsewhere in ASCII, readable in
// any code page.
TEST_F(ProfileInPowerShellTest, BomLessLinesReadInEachCodePage) {
  const std::vector<unsigned> all = {936, 1252, 932, 949, 1251};
  struct System {
    unsigned codePage;
    const wchar_t* own;  // a comment in the system's own script
    std::vector<unsigned> readableIn;
  };
  const System systems[] = {
      {936, L"# 中文注释", {936}}, {1252, L"# café", all},   {932, L"# 日本語", all},
      {949, L"# 한국어", all},     {1251, L"# Привет", all}, {65001, L"# 中文", {65001}},
  };
  const std::wstring folder = ProfilesFolder();
  struct Written {
    std::wstring file;
    std::vector<unsigned> readableIn;
    std::string why;
  };
  std::vector<Written> written;
  for (const System& system : systems) {
    for (const std::wstring& before :
         {std::wstring(L"Set-Location ~"), std::wstring(system.own) + L"\r\n",
          std::wstring(system.own), std::wstring(kZelkAscii.begin(), kZelkAscii.end())}) {
      const std::string existing = InCodePage(before, system.codePage);
      std::string addition;
      ASSERT_TRUE(ProfileAddition(existing, system.codePage, L"", addition)) << system.codePage;
      const std::wstring file = folder + L"\\" + std::to_wstring(written.size()) + L".ps1";
      WriteFileBytes(file, existing + addition);
      written.push_back(
          {file, system.readableIn,
           "code page " + std::to_string(system.codePage) + ", after " + ToUtf8(before)});
    }
  }
  std::vector<std::wstring> files;
  files.reserve(written.size());
  for (const Written& w : written) files.push_back(w.file);
  std::string pages = "65001";
  for (unsigned page : all) pages += "," + std::to_string(page);
  ReadWithPowerShell(files, pages);
  const std::string ours =
      ReportOf({CallsFromBase("zelk", "zelk.exe"), CallsFromBase("zelk-plus", "zelk-plus.exe")});
  for (const Written& w : written) {
    for (unsigned page : w.readableIn) {
      EXPECT_EQ(ReadFileBytes(w.file + L"." + std::to_wstring(page) + L".report"), ours)
          << w.why << ", read in code page " << page;
    }
  }
}

}  // namespace
