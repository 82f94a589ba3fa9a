#include "profile_addition.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "close_later.h"
#include "expected_install_lines.h"
#include "profile_file.h"
#include "test_files.h"
#include "utf8.h"

namespace {

TEST(ProfileAdditionTest, PerStartingState) {
  struct Case {
    const char* state;
    std::string existing;
    unsigned codePage;
    std::string addition;
  };
  const Case cases[] = {
      {"none or empty", "", kWestern, kUtf8Bom + kZelkUtf8 + kPlusUtf8},
      {"none or empty, Chinese system", "", kChinese, kUtf8Bom + kZelkUtf8 + kPlusUtf8},
      {"ASCII with CR LF", "Set-Alias ll ls\r\n", kWestern, kZelkAscii + kPlusAscii},
      {"ASCII with LF", "Set-Alias ll ls\n", kWestern, kZelkAscii + kPlusAscii},
      {"ASCII without line feed", "Set-Alias ll ls", kWestern, "\r\n" + kZelkAscii + kPlusAscii},
      {"BOM-less UTF-8, western system", "# caf\xC3\xA9", kWestern,
       "\r\n" + kZelkAscii + kPlusAscii},
      {"ASCII, UTF-8 as ANSI code page", "Set-Alias ll ls\n", 65001, kZelkUtf8 + kPlusUtf8},
      {"ASCII, Chinese system", "Set-Alias ll ls", kChinese, "\r\n" + kZelkGbk + kPlusGbk},
      {"UTF-8 BOM only", kUtf8Bom, kWestern, kZelkUtf8 + kPlusUtf8},
      {"UTF-8 BOM, Chinese system", kUtf8Bom + "# 中文", kChinese, "\r\n" + kZelkUtf8 + kPlusUtf8},
      {"UTF-16 LE", kUtf16LeBom + Utf16Le(L"# 中文\r\n"), kWestern, Utf16Le(kZelkWide + kPlusWide)},
      {"UTF-16 LE without line feed", kUtf16LeBom + Utf16Le(L"# 中文"), kChinese,
       Utf16Le(L"\r\n" + kZelkWide + kPlusWide)},
      {"UTF-16 BE", kUtf16BeBom + Utf16Be(L"# 中文\n"), kWestern, Utf16Be(kZelkWide + kPlusWide)},
      {"GBK without BOM", "# \xD6\xD0\xCE\xC4\xD7\xA2\xCA\xCD\r\n", kChinese, kZelkGbk + kPlusGbk},
      {"GBK without line feed", "# \xD6\xD0\xCE\xC4", kChinese, "\r\n" + kZelkGbk + kPlusGbk},
      {"only zelk", kUtf8Bom + kZelkUtf8, kWestern, kPlusUtf8},
      {"only zelk-plus", "function zelk-plus { zelk-plus.exe @args }", kWestern,
       "\r\n" + kZelkAscii},
      {"only zelk, ASCII form", kZelkAscii, kWestern, kPlusAscii},
      {"both in ASCII form", kZelkAscii + kPlusAscii, kChinese, ""},
      {"UTF-32 LE", kUtf32LeBom + Utf32Le(L"# 中文\r\n"), kWestern, Utf32Le(kZelkWide + kPlusWide)},
      {"UTF-32 BE without line feed", kUtf32BeBom + Utf32Be(L"# 中文"), kChinese,
       Utf32Be(L"\r\n" + kZelkWide + kPlusWide)},
      {"both in UTF-32 BE", kUtf32BeBom + Utf32Be(kZelkWide + kPlusWide), kWestern, ""},
      {"UTF-16 LE, last byte completes a blank", kUtf16LeBom + Utf16Le(L"ls") + " ", kWestern,
       std::string(1, '\0') + Utf16Le(L"\r\n" + kZelkWide + kPlusWide)},
      {"UTF-16 BE, last byte completes an ideographic space", kUtf16BeBom + Utf16Be(L"ls") + "\x30",
       kWestern, std::string(1, '\0') + Utf16Be(L"\r\n" + kZelkWide + kPlusWide)},
      {"UTF-32 LE, three bytes of a line feed",
       kUtf32LeBom + Utf32Le(L"ls") + std::string("\n\0\0", 3), kWestern,
       std::string(1, '\0') + Utf32Le(kZelkWide + kPlusWide)},
      {"UTF-32 BE, one byte of a line feed", kUtf32BeBom + Utf32Be(L"ls") + std::string(1, '\0'),
       kWestern, std::string("\0\0\n", 3) + Utf32Be(kZelkWide + kPlusWide)},
      {"only zelk, GBK", kZelkGbk, kChinese, kPlusGbk},
      {"zelkfoo", "function zelkfoo { }\r\n", kWestern, kZelkAscii + kPlusAscii},
      {"zelk-plusx", "function zelk-plusx { }\r\nfunction zelk { }\r\n", kWestern, kPlusAscii},
      {"not the keyword", "myfunction zelk { }\r\nfunction-zelk-plus { }\r\n", kWestern,
       kZelkAscii + kPlusAscii},
      {"both", kZelkUtf8 + kPlusUtf8, kWestern, ""},
      {"both, other case and blanks", "FUNCTION  Zelk{ }\r\nfunction\tZELK-PLUS\r\n{ }", kWestern,
       ""},
      {"both in UTF-16 LE", kUtf16LeBom + Utf16Le(kZelkWide + kPlusWide), kWestern, ""},
      {"both in UTF-16 BE", kUtf16BeBom + Utf16Be(kZelkWide + kPlusWide), kChinese, ""},
      // The function lines of earlier installs get the aliases, which outrank them.
      {"old functions, UTF-8 BOM", kUtf8Bom + kOldZelkUtf8 + kOldPlusUtf8, kWestern,
       kZelkUtf8 + kPlusUtf8},
      {"old functions, ASCII form", kOldZelkAscii + kOldPlusAscii, kWestern,
       kZelkAscii + kPlusAscii},
      {"old functions, ASCII form, Chinese system", kOldZelkAscii + kOldPlusAscii, kChinese,
       kZelkGbk + kPlusGbk},
      {"old zelk, GBK", kOldZelkGbk, kChinese, kZelkGbk + kPlusGbk},
      {"old functions, BOM-less UTF-8, western system", "# mine\n" + kOldZelkUtf8 + kOldPlusUtf8,
       kWestern, kZelkAscii + kPlusAscii},
      {"old functions, line feeds only",
       "function zelk { & \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\" "
       "@args }\n",
       65001, kZelkUtf8 + kPlusUtf8},
      {"old functions in UTF-16 LE", kUtf16LeBom + Utf16Le(kOldZelkWide + kOldPlusWide), kWestern,
       Utf16Le(kZelkWide + kPlusWide)},
      {"old functions and the aliases", kOldZelkAscii + kOldPlusAscii + kZelkAscii + kPlusAscii,
       kWestern, ""},
      {"old zelk, the user's zelk-plus", kOldZelkAscii + "function zelk-plus { }\r\n", kWestern,
       kZelkAscii},
      {"aliases of previous installs", kEarlierZelkUtf8 + kEarlierPlusAscii, kWestern, ""},
      {"aliases of the user's own",
       "Set-Alias zelk C:\\x\\zelk.exe\r\nnew-alias\t-NAME  ZELK-PLUS y\n", kWestern, ""},
      {"aliases of other names",
       "Set-Alias zelkfoo x\r\nSet-Alias -Name zelk-plusx y\r\n"
       "Set-Alias -Value zelk -Name ll\r\nmySet-Alias zelk x\r\n",
       kWestern, kZelkAscii + kPlusAscii},
  };
  for (const Case& c : cases) {
    std::string addition = "stale";
    EXPECT_TRUE(ProfileAddition(c.existing, c.codePage, L"", addition)) << c.state;
    EXPECT_EQ(addition, c.addition) << c.state;
  }
}

// The user's own zelk, in any form PowerShell reads, here or in the current
// host's profile, which runs after this one, keeps its name; a comment or a
// string defines nothing.
TEST(ProfileAdditionTest, TheUsersOwnZelkStaysInCharge) {
  const std::string oldLines = kOldZelkAscii + kOldPlusAscii;
  struct Case {
    const char* state;
    std::string existing;
    std::wstring hostProfile;
    std::string addition;
  };
  const Case cases[] = {
      {"alias in a comment", "# Set-Alias zelk mine\r\n", L"", kZelkAscii + kPlusAscii},
      {"function in a block comment", "<#\r\nfunction zelk { }\r\n#>\r\n", L"",
       kZelkAscii + kPlusAscii},
      {"alias in a string", "$a = 'Set-Alias zelk mine'\r\n", L"", kZelkAscii + kPlusAscii},
      {"sal", "sal zelk mine\r\n", L"", kPlusAscii},
      {"value first", "Set-Alias -Value mine -Name zelk\r\n", L"", kPlusAscii},
      {"ReadOnly first", "Set-Alias -Option ReadOnly -Name zelk mine\r\n", L"", kPlusAscii},
      {"AllScope", "New-Alias -Option AllScope zelk-plus mine\r\n", L"", kZelkAscii},
      {"function with a scope", "function global:zelk { }\r\n", L"", kPlusAscii},
      {"filter", "filter zelk-plus { $_ }\r\n", L"", kZelkAscii},
      {"the user's wrapper after the earlier function",
       oldLines + "function zelk { & zelk.exe --quiet @args }\r\n", L"", kPlusAscii},
      {"the user's function before the earlier one", "function zelk { }\r\n" + oldLines, L"",
       kZelkAscii + kPlusAscii},
      {"the earlier function twice", oldLines + kOldZelkAscii, L"", kZelkAscii + kPlusAscii},
      {"the current host's function", "", L"function zelk { }\r\n", kUtf8Bom + kPlusUtf8},
      {"the current host's both", "# mine\r\n", L"sal zelk a\r\nnal zelk-plus b", ""},
      {"the current host's over the earlier function", oldLines, L"Set-Alias zelk mine",
       kPlusAscii},
      {"the current host's comment", "# mine\r\n", L"# function zelk { }", kZelkAscii + kPlusAscii},
  };
  for (const Case& c : cases) {
    std::string addition = "stale";
    EXPECT_TRUE(ProfileAddition(c.existing, kWestern, c.hostProfile, addition)) << c.state;
    EXPECT_EQ(addition, c.addition) << c.state;
  }
  EXPECT_EQ(CommandsLeftToHostProfile("", kWestern, L"function zelk { }"),
            std::vector<std::wstring>{L"zelk"});
  EXPECT_EQ(CommandsLeftToHostProfile("sal zelk a", kWestern, L"function zelk { }"),
            std::vector<std::wstring>())
      << "this profile's own comes first";
}

TEST(ProfileAdditionTest, PieceOfACharacterNoWhiteSpaceCompletes) {
  for (const std::string& existing :
       {kUtf16LeBom + Utf16Le(L"ls") + "x", kUtf16BeBom + Utf16Be(L"ls") + "x",
        kUtf32LeBom + Utf32Le(L"ls") + "xy",
        kUtf32BeBom + Utf32Be(L"ls") + std::string("\0\0x", 3)}) {
    std::string addition;
    EXPECT_FALSE(ProfileAddition(existing, kWestern, L"", addition)) << existing.size();
  }
}

// Another zelk-path run in the middle of its append: the profile held as it
// holds it, with the lines already written.
HANDLE OtherRunAppending(const std::wstring& path, DWORD disposition, const std::string& lines) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_END);
  WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  return file;
}

TEST(AddAliasesToProfileTest, AnotherRunsAppendIsWaitedForThenFound) {
  struct Case {
    const char* state;
    bool exists;
    std::string before;
    std::string otherAdds;
  };
  const Case cases[] = {
      {"existing profile", true, kUtf8Bom + "# 中文\r\n", kZelkUtf8 + kPlusUtf8},
      {"new profile", false, "", kUtf8Bom + kZelkUtf8 + kPlusUtf8},
  };
  const std::wstring path = TestFolder(L"profile") + L"\\profile.ps1";
  for (const Case& c : cases) {
    DeleteFileW(path.c_str());
    if (c.exists) WriteFileBytes(path, c.before);
    HANDLE other = OtherRunAppending(path, c.exists ? OPEN_EXISTING : CREATE_NEW, c.otherAdds);
    ASSERT_NE(other, INVALID_HANDLE_VALUE) << c.state;
    HANDLE thread = CloseLater(other, 200);
    ASSERT_NE(thread, nullptr) << c.state;
    EXPECT_EQ(static_cast<int>(AddAliasesToProfile(path, false)),
              static_cast<int>(ProfileResult::kUnchanged))
        << c.state;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(ReadFileBytes(path), c.before + c.otherAdds) << c.state;
  }
  DeleteFileW(path.c_str());
}

// Windows refuses the installation's open of a read-only profile with 5, as
// Controlled Folder Access does; Wine, as root, opens it all the same, so the
// words are checked for the refusal itself.
TEST(ProfileRefusalTest, AReadOnlyProfileIsNamedAsSuch) {
  const std::wstring path = TestFolder(L"profile") + L"\\refused.ps1";
  WriteFileBytes(path, "# mine\r\n");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ProfileRefusal(path, true, ERROR_ACCESS_DENIED),
            "无法写入 PowerShell profile (错误 5)。\n"
            "PowerShell profile 是只读文件: 请先去掉它的只读属性 (attrib -r \"" +
                ToUtf8(path) + "\")，然后再运行一次。\n");
  EXPECT_EQ(ProfileRefusal(path, true, ERROR_DISK_FULL),
            "无法写入 PowerShell profile (错误 112)。\n");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_NE(ProfileRefusal(path, true, ERROR_ACCESS_DENIED).find("受控文件夹访问"),
            std::string::npos);
  DeleteFileW(path.c_str());
}

}  // namespace
