#include "program_map.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "close_later.h"
#include "test_files.h"

namespace {

std::wstring TestFile(const wchar_t* name) {
  return TestFolder(L"program_map_test") + L"\\" + name;
}

std::wstring Show(const ProgramMap& map) {
  std::wstring out;
  for (const ProgramEntry& e : map) out += L"[" + e.name + L"|" + e.path + L"]";
  return out;
}

const ProgramMap kWorkedExample = {{L"myapp", L"D:\\tools\\myapp.exe"},
                                   {L"工具", L"C:\\tools\\a.exe"}};
const char kWorkedExampleBytes[] =
    "{\n"
    "    \"myapp\": \"D:\\\\tools\\\\myapp.exe\",\n"
    "    \"\xE5\xB7\xA5\xE5\x85\xB7\": \"C:\\\\tools\\\\a.exe\"\n"
    "}";

}  // namespace

TEST(ProgramMapTest, WritesTheFixedLayout) {
  const std::wstring path = TestFile(L"worked.json");
  ASSERT_TRUE(SaveProgramMap(path, kWorkedExample));
  EXPECT_EQ(ReadFileBytes(path), kWorkedExampleBytes);
  EXPECT_EQ(ReadFileBytes(path).size(), 73u);
  ProgramMap loaded;
  ASSERT_TRUE(LoadProgramMap(path, loaded));
  EXPECT_EQ(Show(loaded), Show(kWorkedExample));

  ASSERT_TRUE(SaveProgramMap(path, ProgramMap()));
  EXPECT_EQ(ReadFileBytes(path), "{\n}");
  loaded.clear();
  EXPECT_TRUE(LoadProgramMap(path, loaded));
  EXPECT_TRUE(loaded.empty());
}

TEST(ProgramMapTest, SavedTextsSurviveALoad) {
  const ProgramMap map = {
      {L"net", L"\\\\server\\share\\n.exe"},
      {L"", L""},
      {L"back\\slash\\", L"C:\\a\\\\b\\c.exe"},
      {L"编辑器-新版", L"D:\\工具箱\\编辑器，新版.exe"},
  };
  const std::wstring path = TestFile(L"roundtrip.json");
  ASSERT_TRUE(SaveProgramMap(path, map));
  EXPECT_NE(ReadFileBytes(path).find("\"\\\\\\\\server\\\\share"), std::string::npos);
  EXPECT_NE(ReadFileBytes(path).find("\"back\\slash\\\": "), std::string::npos);
  EXPECT_EQ(ReadFileBytes(path).find("\\u"), std::string::npos);
  for (int round = 0; round < 3; ++round) {
    ProgramMap loaded;
    ASSERT_TRUE(LoadProgramMap(path, loaded));
    EXPECT_EQ(Show(loaded), Show(map));
    ASSERT_TRUE(SaveProgramMap(path, loaded));
  }
}

TEST(ProgramMapTest, ReaderToleratesHandWrittenFiles) {
  struct Case {
    const char* what;
    std::string text;
    bool result;
    std::wstring entries;
  };
  const Case cases[] = {
      {"empty file", "", false, L""},
      {"only blanks", "  \r\n\t\n", false, L""},
      {"no closing brace", "{\n  \"a\": \"b\"\n", false, L""},
      {"no opening brace", "\"a\": \"b\"}", false, L""},
      {"only braces", "{}", true, L""},
      {"CRLF and tabs", "{\r\n\t\"a\": \"C:\\\\a.exe\",\r\n\t\"b\": \"C:\\\\b.exe\"\r\n}\r\n", true,
       L"[a|C:\\a.exe][b|C:\\b.exe]"},
      {"byte order mark", "\xEF\xBB\xBF{\n    \"a\": \"x\"\n}", true, L"[a|x]"},
      {"one line", "{\"a\":\"x\",\"b\":\"y\"}", true, L"[a|x][b|y]"},
      {"text around the braces", "junk { \"a\" : \"x\" } more junk", true, L"[a|x]"},
      {"same name twice", "{\"a\": \"x\", \"a\": \"y\"}", true, L"[a|x][a|y]"},
      {"single backslashes", "{\"a\": \"C:\\tools\\a.exe\"}", true, L"[a|C:\\tools\\a.exe]"},
      {"odd backslash runs", "{\"a\": \"\\\\\\x\\\\\\\\\\\\\"}", true, L"[a|\\\\x\\\\\\]"},
      {"value not a string", "{\"a\": 5, \"b\": \"x\"}", true, L"[a|b]"},
      {"nested object", "{\"x\": {\"a\": \"b\"}}", true, L"[x|a]"},
      {"escaped quote in key", "{\"a\\\"b\": \"c\"}", true, L"[a\\|c]"},
      {"unterminated last value", "{\"a\": \"x\", \"b\": \"y}", true, L"[a|x]"},
      {"closing brace first", "} {\"a\": \"x\"", true, L"[a|x]"},
      {"NUL inside a value", std::string("{\"a\": \"x\0y\"}", 12), true, L"[a|x]"},
      {"invalid UTF-8", "{\"\xFF\": \"x\"}", true, L"[\xFFFD|x]"},
      {"key at the end", "{\"a\"}", true, L""},
  };
  for (const Case& c : cases) {
    const std::wstring path = TestFile(L"case.json");
    WriteFileBytes(path, c.text);
    ProgramMap map;
    EXPECT_EQ(LoadProgramMap(path, map), c.result) << c.what;
    EXPECT_EQ(Show(map), c.entries) << c.what;
  }
}

TEST(ProgramMapTest, MissingFileLoadsAsFalse) {
  ProgramMap map;
  EXPECT_FALSE(LoadProgramMap(TestFile(L"does-not-exist.json"), map));
  EXPECT_TRUE(map.empty());
}

TEST(ProgramMapTest, LoadAppendsToWhatTheMapHolds) {
  const std::wstring path = TestFile(L"append.json");
  WriteFileBytes(path, "{\"b\": \"y\"}");
  ProgramMap map = {{L"a", L"x"}};
  ASSERT_TRUE(LoadProgramMap(path, map));
  EXPECT_EQ(Show(map), L"[a|x][b|y]");
}

TEST(ProgramMapTest, FailedSaveKeepsTheOldMap) {
  const std::wstring path = TestFile(L"locked.json");
  ASSERT_TRUE(SaveProgramMap(path, kWorkedExample));
  HANDLE held = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ProgramMap loaded;
  EXPECT_FALSE(LoadProgramMap(path, loaded)) << "a writer that keeps it shares with nobody";
  EXPECT_FALSE(SaveProgramMap(path, ProgramMap()));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), kWorkedExampleBytes);
}

// A reader that meets the map held for a moment, as at the instant another
// program replaces it, tries again instead of failing.
TEST(ProgramMapTest, LoadWaitsForAHoldOfAMoment) {
  const std::wstring path = TestFile(L"held.json");
  ASSERT_TRUE(SaveProgramMap(path, kWorkedExample));
  HANDLE held = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HANDLE thread = CloseLater(held, 200);
  ASSERT_NE(thread, nullptr);
  ProgramMap loaded;
  EXPECT_TRUE(LoadProgramMap(path, loaded));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(Show(loaded), Show(kWorkedExample));
}
