// Generated map files, from fixed seeds: the reader never crashes, its result
// depends only on the braces, it never produces a quote or a NUL, and a map it
// loaded survives a save and a load unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "program_map.h"
#include "utf8.h"

namespace {

// Bytes that matter to the scanner, and some that matter to UTF-8.
const std::string kAlphabet = std::string("{}\":,\\ \r\n\tab5\xFF\xC3\xE5\xB7\xA5") + '\0';

std::string RandomText(std::mt19937& random, size_t maxLength) {
  // Both bounds are included, so empty texts occur. The standard fixes the output of mt19937 but
  // not that of the distribution, so a seed repeats its cases only with the same standard library.
  std::string text(std::uniform_int_distribution<size_t>(0, maxLength)(random), ' ');
  for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
  return text;
}

// No piece holds a quote or a NUL: the reader ends a field at the next quote, escaped or not, and
// cuts it at a NUL, so such strings could not load back unchanged. A count of 0 gives an empty
// string, which must survive too.
std::wstring RandomString(std::mt19937& random) {
  static const std::wstring pieces[] = {L"a",  L"Z",  L"\\", L"\\\\", L" ",    L":",
                                        L"{",  L"}",  L",",  L"/",    L"工具", L"\U0001F600",
                                        L"\t", L"\n", L"\r", L"%",    L"&",    L"'"};
  std::wstring text;
  const int count = static_cast<int>(random() % 8);
  for (int i = 0; i < count; ++i) text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
  return text;
}

std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  // An erase can empty the text, and the modulo below would then divide by zero.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const size_t at = random() % text.size();
    switch (random() % 3) {
      case 0:
        text[at] = kAlphabet[random() % kAlphabet.size()];
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, kAlphabet[random() % kAlphabet.size()]);
        break;
    }
  }
  return text;
}

// The leading FF FE sends the text down the reader's UTF-16 path, low byte first. kAlphabet has no
// FE, so random texts do not get there.
std::string AsUtf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (wchar_t c : FromUtf8(text)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

bool SameMaps(const ProgramMap& a, const ProgramMap& b) {
  // Equal sizes keep b[i] in range below. Order and duplicates count, as the map keeps both.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].path != b[i].path) return false;
  }
  return true;
}

// What the reader may return, whatever the scan finds.
void CheckReaderResult(const std::string& text) {
  ProgramMap map;
  const bool loaded = ParseProgramMap(text, map);
  // The braces may stand in either order: "}{" loads as an empty map.
  const bool readable =
      !text.empty() && text.find('{') != std::string::npos && text.find('}') != std::string::npos;
  // A failed ASSERT leaves this function only, and the caller goes on with its next case.
  ASSERT_EQ(loaded, readable);
  if (!loaded) {
    ASSERT_TRUE(map.empty());
  }
  for (const ProgramEntry& entry : map) {
    // The length 2 is needed to get the NUL into the set; without it the literal would end after
    // the quote.
    ASSERT_EQ(entry.name.find_first_of(std::wstring(L"\"\0", 2)), std::wstring::npos);
    ASSERT_EQ(entry.path.find_first_of(std::wstring(L"\"\0", 2)), std::wstring::npos);
  }
  // Whatever was loaded survives a save and a load unchanged.
  ProgramMap again;
  // The first load may change a path, but the second may not: three backslashes in a file load as
  // two, are saved as four and load as two again.
  ASSERT_TRUE(ParseProgramMap(FormatProgramMap(map), again));
  ASSERT_TRUE(SameMaps(map, again));
}

}  // namespace

TEST(ProgramMapPropertyTest, RandomTexts) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 4000; ++i) {
    const std::string text = RandomText(random, 64);
    // The helper does not know the case number; the trace adds it to failures reported from
    // inside.
    SCOPED_TRACE(::testing::Message() << "case " << i);
    CheckReaderResult(text);
  }
}

TEST(ProgramMapPropertyTest, MutatedAndReencodedSavedMaps) {
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    ProgramMap map(random() % 5);
    // Braced initialisers are evaluated left to right, so the name is drawn before the path
    // whatever the compiler.
    for (ProgramEntry& entry : map) entry = {RandomString(random), RandomString(random)};
    const std::string saved = FormatProgramMap(map);
    SCOPED_TRACE(::testing::Message() << "case " << i);
    CheckReaderResult(Mutate(saved, random));
    CheckReaderResult(AsUtf16(saved));
  }
}

TEST(ProgramMapPropertyTest, SavedMapsLoadBackUnchanged) {
  std::mt19937 random(42);
  for (int i = 0; i < 3000; ++i) {
    ProgramMap map(random() % 6);
    for (ProgramEntry& entry : map) entry = {RandomString(random), RandomString(random)};
    ProgramMap loaded;
    ASSERT_TRUE(ParseProgramMap(FormatProgramMap(map), loaded));
    // Compared with the generated map itself, so a loss in the first save or load shows here.
    ASSERT_TRUE(SameMaps(loaded, map)) << "case " << i;
  }
}

TEST(ProgramMapPropertyTest, HugeLines) {
  const std::string key(1 << 20, 'k');
  const std::string value(1 << 20, '\\');
  ProgramMap map;
  ASSERT_TRUE(ParseProgramMap("{\"" + key + "\": \"" + value + "\"}", map));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map[0].name.size(), key.size());
  // The run is even, so each pair becomes one backslash: 1048576 give 524288.
  EXPECT_EQ(map[0].path.size(), value.size() / 2);
  // The body runs from the first "{" to the closing brace and holds no quote, so the scan stops at
  // its first search with an empty map.
  CheckReaderResult(std::string(1 << 20, '{') + "}");
}
