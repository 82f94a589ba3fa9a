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

TEST(Utf8Test, FindsUnpairedSurrogates) {
  const wchar_t high = 0xD83D;
  const wchar_t low = 0xDE00;
  struct Case {
    std::wstring text;
    bool unpaired;
  };
  const Case cases[] = {
      {L"", false},
      {L"D:\\工具\\\U0001F600.exe", false},
      {std::wstring{high, low, high, low}, false},
      {std::wstring{high}, true},
      {std::wstring{low}, true},
      {std::wstring{L'a', high, L'b'}, true},
      {std::wstring{L'a', low, high}, true},
      {std::wstring{high, high, low}, true},
      {std::wstring{high, low, low}, true},
      {std::wstring{L'x', high, low, L'y', high}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasUnpairedSurrogate(c.text), c.unpaired) << ToUtf8(c.text);
  }
}
