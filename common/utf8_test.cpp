/*
 * Compares the conversions and checks with bytes written out by hand, so a mistake made alike in
 * both directions would still show. Plain cases stand as single expectations, while the surrogate,
 * well-formedness and byte-order tests walk a table whose rows sit on both sides of each limit.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(Utf8Test, RoundTripsAndStopsAtNul) {
  EXPECT_EQ(ToUtf8(L""), "");
  EXPECT_EQ(ToUtf8(L"D:\\desktop\\系统工具"),
            "D:\\desktop\\\xE7\xB3\xBB\xE7\xBB\x9F\xE5\xB7\xA5\xE5\x85\xB7");
  EXPECT_EQ(ToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
  // The length is given because the literal alone would end at its first NUL and "cd" would never
  // reach the conversion.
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
  // A good pair must not hide a stray half beside it: in high, low, low the first two are passed
  // as one and the last is found alone.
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

TEST(Utf8Test, TellsWellFormedUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Refused rows lie just past a limit: E0 9F BF would be U+07FF in three bytes, ED A0 80 is
  // U+D800, and F4 90 80 80 would be U+110000. The accepted F4 8F BF BF is U+10FFFF, the last code
  // point.
  const Case cases[] = {
      {"", true},
      {"D:\\\xE5\xB7\xA5\xE5\x85\xB7", true},
      {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xC2\x80", true},
      {std::string("a\0b", 3), true},
      {"\x80", false},
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xED\xA0\x80", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"\xE5\xB7", false},
      {"\xE5\xB7"
       "a",
       false},
      {"\xFF", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
  }
}

TEST(Utf8Test, ConvertsUtf16BytesInEitherOrder) {
  struct Case {
    std::string little;  // the big-endian form is each pair swapped
    std::string utf8;
    bool whole;
  };
  const Case cases[] = {
      {std::string("{\0", 2), "{", true},
      {std::string("\xE5\x5D\x77\x51", 4), "\xE5\xB7\xA5\xE5\x85\xB7", true},
      {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80", true},
      {std::string("a\0\0\0", 4), std::string("a\0", 2), true},
      {std::string("\x3D\xD8"
                   "a\0",
                   4),
       "\xEF\xBF\xBD"
       "a",
       false},
      {std::string("\x00\xDE", 2), "\xEF\xBF\xBD", false},
      {std::string("a\0b", 3), "a\xEF\xBF\xBD", false},
  };
  for (const Case& c : cases) {
    std::string big = c.little;
    // A last odd byte has no partner and stays where it is.
    for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    // Set to the opposite of the expected answer, so a call that never writes it fails the test.
    bool whole = !c.whole;
    EXPECT_EQ(Utf8FromUtf16(c.little.data(), c.little.size(), false, whole), c.utf8);
    EXPECT_EQ(whole, c.whole) << c.utf8;
    whole = !c.whole;
    EXPECT_EQ(Utf8FromUtf16(big.data(), big.size(), true, whole), c.utf8);
    EXPECT_EQ(whole, c.whole) << c.utf8;
  }
}
