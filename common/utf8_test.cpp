#include "utf8.h"

#include <gtest/gtest.h>

TEST(Utf8Test, RoundTripsAndStopsAtNul) {
  EXPECT_EQ(ToUtf8(L""), "");
  EXPECT_EQ(ToUtf8(L"D:\\desktop\\系统工具"),
            "D:\\desktop\\\xE7\xB3\xBB\xE7\xBB\x9F\xE5\xB7\xA5\xE5\x85\xB7");
  EXPECT_EQ(ToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
  EXPECT_EQ(FromUtf8(""), L"");
  EXPECT_EQ(FromUtf8("\xE5\xB7\xA5\xE5\x85\xB7"), L"工具");
  EXPECT_EQ(FromUtf8(std::string("ab\0cd", 5)), L"ab");
}

TEST(Utf8Test, NeverRefusesBadInput) {
  EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            L"a\xFFFD"
            L"b");
}
