// The launcher's decisions, with its source compiled into the test: the
// columns the list gives a character. Nothing here includes <windows.h>,
// whose declarations would clash with the launcher's own.
#define wmain ZelkMain
#include "zelk_main.cpp"
#undef wmain

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The table the launcher's source expects from the generated data source.
const ExeEntry g_exeMap[] = {{L"x", L"x.exe"}};
const int g_exeCount = 1;
const wchar_t* FindExe(const wchar_t*) { return nullptr; }
std::vector<const ExeEntry*> FuzzyFind(const wchar_t*) { return {}; }

namespace {

const char kUnicodeData[] = "Z:\\usr\\share\\unicode\\";

// One property of every code point from a file of Unicode's data: the
// "@missing" defaults first, in file order, then the listed values.
bool ReadProperty(const char* file, std::vector<std::string>& values) {
  FILE* in = fopen((std::string(kUnicodeData) + file).c_str(), "r");
  if (!in) return false;
  values.assign(0x110000, "");
  char line[1024];
  while (fgets(line, sizeof(line), in)) {
    const char* text = line;
    const bool missing = strncmp(line, "# @missing: ", 12) == 0;
    if (missing) text += 12;
    if (!missing && (line[0] == '#' || line[0] == '\n')) continue;
    unsigned first = 0;
    unsigned last = 0;
    int used = 0;
    if (sscanf(text, "%x..%x%n", &first, &last, &used) != 2 &&
        sscanf(text, "%x%n", &first, &used) == 1) {
      last = first;
    }
    const char* value = strchr(text, ';');
    if (!value || last >= values.size()) continue;
    ++value;
    while (*value == ' ') ++value;
    const size_t length = strcspn(value, " #;\r\n");
    for (unsigned c = first; c <= last; ++c) values[c].assign(value, length);
  }
  fclose(in);
  return true;
}

std::wstring Utf16(unsigned c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  c -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
}

// The columns a console gives each code point: two for East Asian Wide and
// Fullwidth, none for combining marks and for the invisible format
// characters (the soft hyphen and the marks that prefix a number excepted,
// which show), one for everything else.
TEST(LauncherWidthTest, EveryCodePointTakesTheColumnsUnicodesDataGives) {
  std::vector<std::string> width;
  std::vector<std::string> category;
  std::vector<std::string> properties;
  if (!ReadProperty("extracted\\DerivedEastAsianWidth.txt", width) ||
      !ReadProperty("extracted\\DerivedGeneralCategory.txt", category) ||
      !ReadProperty("PropList.txt", properties)) {
    GTEST_SKIP() << "Unicode's data is not installed (Debian package unicode-data)";
  }
  int wrong = 0;
  for (unsigned c = 0; c < 0x110000; ++c) {
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) continue;  // no text, or no character
    const std::string& gc = category[c];
    const bool shows = c == 0x00AD || properties[c] == "Prepended_Concatenation_Mark";
    int expected = 1;
    if (gc == "Mn" || gc == "Me" || (gc == "Cf" && !shows)) {
      expected = 0;
    } else if (width[c] == "W" || width[c] == "F") {
      expected = 2;
    }
    const int got = DisplayWidth(Utf16(c).c_str());
    if (got != expected && ++wrong <= 20) {
      ADD_FAILURE() << std::hex << "U+" << c << " (" << gc << ", " << width[c] << "): " << got
                    << " columns, not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "code points with the wrong width";
}

TEST(LauncherWidthTest, TextCountsCodePointsAndLoneHalvesOfPairs) {
  struct Case {
    const wchar_t* text;
    int width;
  };
  const Case cases[] = {
      {L"", 0},
      {L"abc", 3},
      {L"\u2615 tea", 6},            // HOT BEVERAGE, wide
      {L"e\u0301", 1},               // e and a combining acute accent
      {L"\u200Bx\u200D", 1},         // zero width space and joiner
      {L"\U0001F600\U0001F600", 4},  // emoji: wide
      {L"\U0001D400", 1},            // MATHEMATICAL BOLD CAPITAL A: narrow
      {L"\U00020000", 2},            // CJK Extension B
      {L"\U000E0001", 0},            // LANGUAGE TAG, a format character
      {L"\xD83D", 1},                // a lone first half prints as U+FFFD
      {L"\xDE00x", 2},               // a lone second half, the same
      {L"\xD83Dx", 2},
      {L"\xDE00\xD83D", 2},
      {L"工具\xFF0C", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << testing::PrintToString(std::wstring(c.text));
  }
}

}  // namespace
