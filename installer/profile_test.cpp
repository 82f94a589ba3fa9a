#include "profile.h"

#include <gtest/gtest.h>

#include <string>

#include "expected_lines.h"

namespace {

const unsigned kWestern = 1252;
const unsigned kChinese = 936;

std::string Utf16Le(const std::wstring& text) { return Utf16Bytes(text, false); }
std::string Utf16Be(const std::wstring& text) { return Utf16Bytes(text, true); }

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
      {"ASCII with CR LF", "Set-Alias ll ls\r\n", kWestern, kZelkUtf8 + kPlusUtf8},
      {"ASCII with LF", "Set-Alias ll ls\n", kWestern, kZelkUtf8 + kPlusUtf8},
      {"ASCII without line feed", "Set-Alias ll ls", kWestern, "\r\n" + kZelkUtf8 + kPlusUtf8},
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
       "\r\n" + kZelkUtf8},
      {"only zelk, GBK", kZelkGbk, kChinese, kPlusGbk},
      {"zelkfoo", "function zelkfoo { }\r\n", kWestern, kZelkUtf8 + kPlusUtf8},
      {"zelk-plusx", "function zelk-plusx { }\r\nfunction zelk { }\r\n", kWestern, kPlusUtf8},
      {"not the keyword", "myfunction zelk { }\r\nfunction-zelk-plus { }\r\n", kWestern,
       kZelkUtf8 + kPlusUtf8},
      {"both", kZelkUtf8 + kPlusUtf8, kWestern, ""},
      {"both, other case and blanks", "FUNCTION  Zelk{ }\r\nfunction\tZELK-PLUS\r\n{ }", kWestern,
       ""},
      {"both in UTF-16 LE", kUtf16LeBom + Utf16Le(kZelkWide + kPlusWide), kWestern, ""},
      {"both in UTF-16 BE", kUtf16BeBom + Utf16Be(kZelkWide + kPlusWide), kChinese, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileAddition(c.existing, c.codePage), c.addition) << c.state;
  }
}

TEST(DecodeProfileTest, FollowsTheByteOrderMarkElseTheCodePage) {
  EXPECT_TRUE(DecodeProfile(kUtf8Bom + "中", kWestern) == L"中");
  EXPECT_TRUE(DecodeProfile(kUtf16LeBom + Utf16Le(L"中a"), kWestern) == L"中a");
  EXPECT_TRUE(DecodeProfile(kUtf16BeBom + Utf16Be(L"中a"), kWestern) == L"中a");
  EXPECT_TRUE(DecodeProfile("\xD6\xD0", kChinese) == L"中");
  EXPECT_TRUE(DecodeProfile("\xC4", kWestern) == L"\u00c4");
  EXPECT_TRUE(DecodeProfile("", kWestern).empty());
}

}  // namespace
