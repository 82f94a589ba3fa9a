// zelk-path against Path values as careful users and other tools leave them:
// entries that Windows reads differently from their text, other spellings of
// the same folder, and target folders whose names Windows would misread.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base_dir.h"
#include "e2e_support.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace fs = std::filesystem;

namespace {

using PathEntriesTest = InstallerTest;

std::string Added(const std::wstring& directory) {
  return "已将 zelk 添加到用户 PATH: " + ToUtf8(directory) + "\n";
}

std::string OnPath(const std::wstring& directory) {
  return "zelk 已在 PATH 中: " + ToUtf8(directory) + "\n";
}

std::wstring ShortForm(const std::wstring& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  return std::wstring(buffer, length < MAX_PATH ? length : 0);
}

// The base directory written the other ways by which Windows finds it.
struct Spelling {
  const char* why;
  std::wstring text;
};

std::vector<Spelling> OtherSpellings() {
  const std::wstring base = kBaseDir;
  std::wstring slashes = base;
  for (wchar_t& c : slashes) {
    if (c == L'\\') c = L'/';
  }
  return {
      {"8.3 short form", ShortForm(base)},
      {"forward slashes", slashes},
      {"doubled trailing backslash", base + L"\\\\"},
      {"\\\\?\\ prefix", L"\\\\?\\" + base},
      {"dot segment", base + L"\\.\\"},
  };
}

TEST_F(PathEntriesTest, OtherSpellingsOfTheDirectoryAreFound) {
  const std::wstring base = kBaseDir;
  for (const Spelling& s : OtherSpellings()) {
    ASSERT_FALSE(s.text.empty()) << s.why;
    ASSERT_NE(ToUtf8(s.text), ToUtf8(base)) << s.why;
    // Stored: --check says yes and the installation leaves the value alone.
    ResetUserState();
    const StoredValue stored = StringValue(REG_EXPAND_SZ, L"C:\\a;" + s.text);
    WriteUserPathValue(stored);
    std::string output;
    EXPECT_EQ(Run(L" --check", output), 0) << s.why;
    EXPECT_EQ(FirstLine(output), "zelk 目录在 PATH 中: 是\r\n") << s.why;
    EXPECT_EQ(Run(L"", output), 0) << s.why;
    EXPECT_EQ(output, InstallOutput(OnPath(base), CreatedLine(), true)) << s.why;
    EXPECT_EQ(ReadUserPathValue().data, stored.data) << s.why;
  }

  // A folder of its own is not the directory, however alike the names.
  const std::wstring other = base + L"-old";
  fs::create_directories(fs::path(other));
  ResetUserState();
  WriteUserPathValue(StringValue(REG_EXPAND_SZ, other + L";" + base + L"\\sub"));
  std::string output;
  EXPECT_EQ(Run(L" --check", output), 0);
  EXPECT_EQ(FirstLine(output), "zelk 目录在 PATH 中: 否\r\n");
  fs::remove_all(fs::path(other));
}

TEST_F(PathEntriesTest, StoredEntriesAreReadAsWindowsReadsThem) {
  const std::wstring base = kBaseDir;
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", kBaseDir);
  const std::wstring nulInside = std::wstring(L"C:\\a", 4) + L'\0' + L"C:\\b";
  struct Case {
    const char* why;
    const wchar_t* target;  // argument; nullptr: none
    std::wstring inherited;
    StoredValue before;
    StoredValue after;
    std::string pathLine;
  };
  const Case cases[] = {
      {"NUL before the end", nullptr, kMachinePath, StringValue(REG_EXPAND_SZ, nulInside),
       StringValue(REG_EXPAND_SZ, nulInside), "无法读取用户 PATH。\n"},
      {"REG_SZ reference is not expanded", nullptr, kMachinePath,
       StringValue(REG_SZ, L"%ZELK_TEST_DIR%"), StringValue(REG_SZ, L"%ZELK_TEST_DIR%;" + base),
       Added(base)},
      {"REG_EXPAND_SZ reference is expanded", nullptr, kMachinePath,
       StringValue(REG_EXPAND_SZ, L"%ZELK_TEST_DIR%"),
       StringValue(REG_EXPAND_SZ, L"%ZELK_TEST_DIR%"), OnPath(base)},
      {"stored drive-relative D: is not D:\\", L"D:\\", kMachinePath,
       StringValue(REG_EXPAND_SZ, L"C:\\a;D:"), StringValue(REG_EXPAND_SZ, L"C:\\a;D:;D:\\"),
       Added(L"D:\\")},
      {"inherited drive-relative D: is not D:\\", L"D:\\", std::wstring(kMachinePath) + L";D:",
       StringValue(REG_EXPAND_SZ, L"C:\\a"), StringValue(REG_EXPAND_SZ, L"C:\\a;D:\\"),
       Added(L"D:\\")},
  };
  for (const Case& c : cases) {
    ResetUserState();
    SetInheritedPath(c.inherited.c_str());
    WriteUserPathValue(c.before);
    std::string output;
    const std::wstring arguments = c.target ? L" " + std::wstring(c.target) : L"";
    EXPECT_EQ(Run(arguments, output), 0) << c.why;
    EXPECT_EQ(output, InstallOutput(c.pathLine, CreatedLine(), true)) << c.why;
    const StoredValue after = ReadUserPathValue();
    EXPECT_EQ(after.type, c.after.type) << c.why;
    EXPECT_EQ(after.data, c.after.data) << c.why;
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

TEST_F(PathEntriesTest, TargetWithSemicolonIsStoredQuotedAndFoundAgain) {
  const std::wstring target = std::wstring(kWorkDir) + L"\\a;b";
  fs::create_directories(fs::path(target));
  const std::wstring quoted = L"\"" + target + L"\"";
  WriteUserPathValue(StringValue(REG_EXPAND_SZ, L"C:\\a"));
  std::string output;
  EXPECT_EQ(Run(L" \"" + target + L"\"", output), 0);
  EXPECT_EQ(output, InstallOutput(Added(target), CreatedLine(), true));
  const StoredValue stored = StringValue(REG_EXPAND_SZ, L"C:\\a;" + quoted);
  EXPECT_EQ(ReadUserPathValue().data, stored.data);

  // Again: found in the stored value, not added twice.
  EXPECT_EQ(Run(L" \"" + target + L"\"", output), 0);
  EXPECT_EQ(output,
            InstallOutput(OnPath(target), "PowerShell profile 已包含 zelk 函数。\n", false));
  EXPECT_EQ(ReadUserPathValue().data, stored.data);
}

TEST_F(PathEntriesTest, TargetWithDefinedReferenceIsRefusedWhereItWouldExpand) {
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"C:\\windows");
  const std::wstring target = std::wstring(kWorkDir) + L"\\x%ZELK_TEST_DIR%y";
  const std::wstring undefined = std::wstring(kWorkDir) + L"\\x%ZELK_NO_SUCH_VARIABLE%y";
  fs::create_directories(fs::path(target));
  fs::create_directories(fs::path(undefined));
  const std::string refused =
      Crlf(
          "\n=== Zelk-Path 安装 ===\n\n错误: 目录名中含有环境变量 %ZELK_TEST_DIR%，写入 PATH "
          "后会被展开成别的目录: " +
          ToUtf8(target) + "\n") +
      kClosingPrompt;
  struct Case {
    const char* why;
    std::wstring target;
    StoredValue before;
    StoredValue after;  // exists == false: refused, value as before
  };
  const Case cases[] = {
      {"no value yet", target, StoredValue(), StoredValue()},
      {"REG_EXPAND_SZ", target, StringValue(REG_EXPAND_SZ, L"C:\\a"), StoredValue()},
      {"REG_SZ keeps the name as written", target, StringValue(REG_SZ, L"C:\\a"),
       StringValue(REG_SZ, L"C:\\a;" + target)},
      {"undefined variable stays as written", undefined, StringValue(REG_EXPAND_SZ, L"C:\\a"),
       StringValue(REG_EXPAND_SZ, L"C:\\a;" + undefined)},
  };
  for (const Case& c : cases) {
    ResetUserState();
    WriteUserPathValue(c.before);
    std::string output;
    const int code = Run(L" \"" + c.target + L"\"", output);
    const StoredValue after = ReadUserPathValue();
    if (c.after.exists) {
      EXPECT_EQ(code, 0) << c.why;
      EXPECT_EQ(output, InstallOutput(Added(c.target), CreatedLine(), true)) << c.why;
      EXPECT_EQ(after.data, c.after.data) << c.why;
    } else {
      EXPECT_EQ(code, 1) << c.why;
      EXPECT_EQ(output, refused) << c.why;
      EXPECT_EQ(after.exists, c.before.exists) << c.why;
      EXPECT_EQ(after.data, c.before.data) << c.why;
      EXPECT_FALSE(FileExists(ProfileFolder())) << c.why;
    }
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

TEST_F(PathEntriesTest, StoredValueIsNeverExtendedPastTheLimit) {
  const std::wstring base = kBaseDir;
  // Windows reads at most 32,767 characters, the terminating NUL among them.
  const size_t longest = 32766;
  const std::wstring fits = L"C:\\" + std::wstring(longest - base.size() - 4, L'a');
  const std::wstring over = fits + L"a";
  const std::wstring holding = base + L";C:\\" + std::wstring(40000, L'a');
  const std::string refused =
      Crlf(
          "\n=== Zelk-Path 安装 ===\n\n错误: 加入后用户 PATH 会超过 Windows 允许的 32767 "
          "个字符，未作更改: " +
          ToUtf8(base) + "\n") +
      kClosingPrompt;
  struct Case {
    const char* why;
    std::wstring before;
    std::wstring after;  // empty: refused
    bool there;          // the directory on it already
  };
  const Case cases[] = {
      {"exactly at the limit", fits, fits + L";" + base, false},
      {"one character over", over, L"", false},
      {"over already, directory there", holding, holding, true},
  };
  for (const Case& c : cases) {
    ResetUserState();
    WriteUserPathValue(StringValue(REG_EXPAND_SZ, c.before));
    std::string output;
    const int code = Run(L"", output);
    const std::string expected =
        StringValue(REG_EXPAND_SZ, c.after.empty() ? c.before : c.after).data;
    const std::string after = ReadUserPathValue().data;
    // Sizes, then equality: the values are too long to show whole.
    EXPECT_EQ(after.size(), expected.size()) << c.why;
    EXPECT_TRUE(after == expected) << c.why;
    if (c.after.empty()) {
      EXPECT_EQ(code, 1) << c.why;
      EXPECT_EQ(output, refused) << c.why;
      EXPECT_FALSE(FileExists(ProfileFolder())) << c.why;
    } else {
      EXPECT_EQ(code, 0) << c.why;
      EXPECT_EQ(output, InstallOutput(c.there ? OnPath(base) : Added(base), CreatedLine(), true))
          << c.why;
    }
  }
}

}  // namespace
