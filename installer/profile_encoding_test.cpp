#include "profile_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "expected_install_lines.h"

namespace {

TEST(DecodeProfileTest, FollowsTheByteOrderMarkElseTheCodePage) {
  EXPECT_EQ(DecodeProfile(kUtf8Bom + "中", kWestern), L"中");
  EXPECT_EQ(DecodeProfile(kUtf16LeBom + Utf16Le(L"中a"), kWestern), L"中a");
  EXPECT_EQ(DecodeProfile(kUtf16BeBom + Utf16Be(L"中a"), kWestern), L"中a");
  EXPECT_EQ(DecodeProfile("\xD6\xD0", kChinese), L"中");
  EXPECT_EQ(DecodeProfile("\xC4", kWestern), L"\u00c4");
  EXPECT_TRUE(DecodeProfile("", kWestern).empty());
  EXPECT_EQ(DecodeProfile(kUtf32LeBom + Utf32Le(L"中a"), kWestern), L"中a");
  EXPECT_EQ(DecodeProfile(kUtf32BeBom + Utf32Be(L"中a"), kWestern), L"中a");
  EXPECT_EQ(DecodeProfile(kUtf32LeBom + std::string("\x00\xF6\x01\x00", 4), kWestern),
            L"\U0001F600")
      << "beyond the BMP, as a surrogate pair";
  EXPECT_EQ(DecodeProfile(kUtf16LeBom + Utf16Le(L"a") + "b", kWestern), L"a")
      << "a piece of a unit is not text";
}

}  // namespace
