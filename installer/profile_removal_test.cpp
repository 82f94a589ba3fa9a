#include "profile_removal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "expected_install_lines.h"
#include "utf8.h"

namespace {

// The line without its CR LF.
std::string Bare(const std::string& line) { return line.substr(0, line.size() - 2); }

TEST(ProfileWithoutZelkLinesTest, TakesOutExactlyZelksLines) {
  const std::string both = kZelkUtf8 + kPlusUtf8;
  const std::string edited = Bare(kZelkUtf8) + " # mine\r\n";
  const std::string lowerCase = "s" + kZelkUtf8.substr(1);
  const std::wstring lines = kZelkWide + kPlusWide;
  struct Case {
    const char* state;
    std::string existing;
    unsigned codePage;
    std::string remaining;  // "-" when nothing is zelk's
  };
  const Case cases[] = {
      {"new profile", kUtf8Bom + both, kWestern, ""},
      {"UTF-8 after the user's lines", kUtf8Bom + "# 中文\r\n" + both, kWestern,
       kUtf8Bom + "# 中文\r\n"},
      {"ASCII lines without mark", "Set-Alias ll ls\r\n" + kZelkAscii + kPlusAscii, kWestern,
       "Set-Alias ll ls\r\n"},
      {"code page lines", "# \xD6\xD0\r\n" + kZelkGbk + kPlusGbk, kChinese, "# \xD6\xD0\r\n"},
      {"UTF-8 lines without mark", "# mine\r\n" + both, kWestern, "# mine\r\n"},
      {"line feeds", "# a\n" + Bare(kZelkUtf8) + "\n# b\n" + Bare(kPlusUtf8) + "\n", kWestern,
       "# a\n# b\n"},
      {"no line end at the end", "# a\r\n" + Bare(kZelkAscii), kWestern, "# a\r\n"},
      {"moved and doubled", kZelkUtf8 + "# a\r\n" + kPlusUtf8 + kZelkUtf8 + "# b", kWestern,
       "# a\r\n# b"},
      {"edited by hand", "# a\r\n" + edited + lowerCase + kPlusUtf8, kWestern,
       "# a\r\n" + edited + lowerCase},
      {"UTF-16 LE", kUtf16LeBom + Utf16Le(L"# 中文\r\n" + lines), kWestern,
       kUtf16LeBom + Utf16Le(L"# 中文\r\n")},
      {"UTF-16 BE", kUtf16BeBom + Utf16Be(L"# 中文\r\n" + lines + L"# b"), kWestern,
       kUtf16BeBom + Utf16Be(L"# 中文\r\n# b")},
      {"UTF-16 LE, line completed by the installation",
       kUtf16LeBom + Utf16Le(L"# 中文\r") + "\n" + '\0' + Utf16Le(lines), kWestern,
       kUtf16LeBom + Utf16Le(L"# 中文\r\n")},
      {"UTF-32 LE", kUtf32LeBom + Utf32Le(lines + L"# b\r\n"), kWestern,
       kUtf32LeBom + Utf32Le(L"# b\r\n")},
      {"UTF-32 BE only zelk's", kUtf32BeBom + Utf32Be(lines), kWestern, ""},
      {"earlier functions and the aliases", kUtf8Bom + kOldZelkUtf8 + kOldPlusUtf8 + both, kWestern,
       ""},
      {"earlier ASCII functions between the user's lines",
       "# a\r\n" + kOldZelkAscii + "# b\r\n" + kOldPlusAscii + kZelkAscii + kPlusAscii, kWestern,
       "# a\r\n# b\r\n"},
      {"earlier function in the code page", kOldZelkGbk + "# \xD6\xD0\r\n", kChinese,
       "# \xD6\xD0\r\n"},
      {"aliases of previous installs", "# a\r\n" + kEarlierZelkUtf8 + kEarlierPlusAscii, kWestern,
       "# a\r\n"},
      {"none of zelk's", "function zelkfoo { }\r\nSet-Alias zelk foo.exe\r\n", kWestern, "-"},
      {"UTF-8 bytes in UTF-16 are not its lines", kUtf16LeBom + Utf16Le(L"# a\r\n") + both,
       kWestern, "-"},
      {"empty", "", kWestern, "-"},
      // Lines that end in a lone CR, as PowerShell reads them too: the CR LF
      // the installation put after the user's last line is no line of theirs.
      {"lone CRs", "# a\r# b\r\r\n" + kZelkAscii + kPlusAscii, kWestern, "# a\r# b\r"},
      {"lone CRs, last line without end", "# a\r# b\r\n" + kZelkAscii + kPlusAscii, kWestern,
       "# a\r# b"},
      {"lone CRs, zelk's lines too", "# a\r" + Bare(kZelkAscii) + "\r" + Bare(kPlusAscii) + "\r",
       kWestern, "# a\r"},
      {"lone CRs, user's line after zelk's", "# a\r\r\n" + kZelkAscii + "# b\r", kWestern,
       "# a\r\r\n# b\r"},
      {"lone CRs in UTF-16 LE", kUtf16LeBom + Utf16Le(L"# a\r# b\r\r\n" + lines), kWestern,
       kUtf16LeBom + Utf16Le(L"# a\r# b\r")},
      {"CR LF lines keep their last line end", "# a\r\n# b\r\n" + kZelkAscii, kWestern,
       "# a\r\n# b\r\n"},
      {"doubled CR before CR LF lines", "# a\r\r\n# b\r\r\n" + kZelkAscii, kWestern,
       "# a\r\r\n# b\r\r\n"},
  };
  for (const Case& c : cases) {
    std::string remaining;
    const bool removed = ProfileWithoutZelkLines(c.existing, c.codePage, remaining);
    EXPECT_EQ(removed, c.remaining != "-") << c.state;
    if (removed) {
      EXPECT_EQ(remaining, c.remaining) << c.state;
    }
  }
}

TEST(ProfileWithoutLinesTest, TakesOutExactlyTheCompletionLines) {
  const std::string now = ToUtf8(CompletionLines()[1]);
  const std::string before = ToUtf8(CompletionLines()[0]);
  struct Case {
    const char* state;
    std::string existing;
    std::string remaining;  // "-" when nothing is taken out
  };
  const Case cases[] = {
      {"the line given now", "# a\r\n" + now + "\r\n# b\r\n", "# a\r\n# b\r\n"},
      {"the line given before", kUtf8Bom + before + "\r\n", ""},
      {"both, line feeds", before + "\n# a\n" + now + "\n", "# a\n"},
      {"in UTF-16 LE", kUtf16LeBom + Utf16Bytes(L"# a\r\n" + CompletionLines()[1] + L"\r\n", false),
       kUtf16LeBom + Utf16Bytes(L"# a\r\n", false)},
      {"indented", "  " + now + "\r\n", "-"},
      {"edited", before + " # mine\r\n", "-"},
      {"other case", "zelk --completion powershell | out-string | invoke-expression\r\n", "-"},
  };
  for (const Case& c : cases) {
    std::string remaining;
    const bool removed = ProfileWithoutLines(c.existing, kWestern, CompletionLines(), remaining);
    EXPECT_EQ(removed, c.remaining != "-") << c.state;
    if (removed) {
      EXPECT_EQ(remaining, c.remaining) << c.state;
    }
  }
}

// A new completion line in the user's guide must be added to CompletionLines
// (and the old one kept there), or --uninstall would leave it behind.
TEST(CompletionLinesTest, HoldTheLineTheGuideGives) {
  std::ifstream readme(std::string("Z:") + ZELK_SOURCE_DIR + "/release/README.md",
                       std::ios::binary);
  ASSERT_TRUE(readme.good()) << "the user's guide, release/README.md";
  size_t found = 0;
  std::string line;
  while (std::getline(readme, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("zelk --completion powershell") == std::string::npos) continue;
    if (line.compare(0, 4, "    ") != 0) continue;  // prose, not the code block
    ++found;
    bool listed = false;
    for (const std::wstring& known : CompletionLines())
      listed = listed || ToUtf8(known) == line.substr(4);
    EXPECT_TRUE(listed) << line.substr(4);
  }
  EXPECT_EQ(found, 2u) << "the line once in Chinese and once in English";
}

}  // namespace
