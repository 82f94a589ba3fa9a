// Shared set-up of the zelk-path end-to-end tests: each test starts with no
// user Path value in HKCU\Environment, an inherited Path holding only the
// machine's folders, no PowerShell profile folder, no PowerShell keys in the
// registry (as in a fresh Wine prefix) and a known current directory, and
// everything is put back afterwards.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

struct ProfileStartingState;

// A registry value as stored: type and raw data.
struct StoredValue {
  bool exists = false;
  DWORD type = REG_NONE;
  std::string data;
};

StoredValue ReadUserPathValue();
void WriteUserPathValue(const StoredValue& value);

// The machine's Path under HKLM\SYSTEM\...\Session Manager\Environment, the
// sandbox's own; each test gets it back as it was.
StoredValue ReadMachinePathValue();
void WriteMachinePathValue(const StoredValue& value);

// A string value's data: UTF-16 LE with its terminating zero.
StoredValue StringValue(DWORD type, const std::wstring& text);

// The folder the child finds as Documents\WindowsPowerShell.
std::wstring ProfileFolder();
std::wstring ProfileFile();

// What the programs inherit when no test changes it.
inline constexpr wchar_t kMachinePath[] = L"C:\\windows\\system32;C:\\windows";

// The test's own current directory, which the children inherit.
inline constexpr wchar_t kWorkDir[] = L"D:\\zelk-path-work";

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs zelk-path from the base directory with Enter as input.
  int Run(const std::wstring& arguments, std::string& output);

  // zelk-path run on the profile of `state`, with the base directory on the
  // machine's stored Path and on the inherited one.
  int RunFrom(const ProfileStartingState& state, std::string& output);

  // The profile folder emptied away and the user Path value deleted.
  void ResetUserState();

  void SetInheritedPath(const wchar_t* value);

 private:
  StoredValue savedUserPath_;
  StoredValue savedMachinePath_;
  std::wstring savedInheritedPath_;
  bool hadInheritedPath_ = false;
  std::wstring savedCurrentDir_;
};

// The PowerShell keys, the Group Policy keys and the Wine settings of
// zelk-path.exe that the tests write, and their parents that the tests made.
void RemovePowerShellKeys();

// What follows the rule: the completion text when a step changed something,
// the already-installed line when neither had anything to do, the
// not-complete line when neither changed anything and a step failed, nothing
// when no profile was made for PowerShell's execution policy.
// A handle of the test process on the profile, in the way of the installer.
HANDLE HoldProfile(DWORD shareMode);

enum class Closing { kAlreadyInstalled, kCompleted, kIncomplete, kNone };

// The installer's texts, with the closing prompt; `note` comes right before it.
std::string InstallOutput(const std::string& pathLine, const std::string& profileLine,
                          Closing closing, const std::string& note = "");
inline std::string InstallOutput(const std::string& pathLine, const std::string& profileLine,
                                 bool changed, const std::string& note = "") {
  return InstallOutput(pathLine, profileLine,
                       changed ? Closing::kCompleted : Closing::kAlreadyInstalled, note);
}
std::string CreatedLine();

// `output` up to its first line end, which it keeps.
std::string FirstLine(const std::string& output);

// Controlled Folder Access lets zelk-path read Documents but refuses it any
// write with error 5. Wine running as root has no such refusal; Linux's
// immutable attribute gives the same answer to the same calls. Put back at
// the end of the scope, so that the sandbox can be cleared.
class Immutable {
 public:
  explicit Immutable(const std::wstring& path);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool IsSet() const { return set_; }

 private:
  std::string path_;
  bool set_ = false;
};

// The second line of a profile write refused with error 5.
std::string AllowThroughControlledFolderAccess();

// zelk-path with `arguments` run with files unable to grow past `blocks` of
// 512 bytes, as on a full disk; returns the exit code.
int RunWithFileLimit(const std::wstring& arguments, int blocks, std::string& output);
