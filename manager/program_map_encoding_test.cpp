// Map files as other tools save them: UTF-16 with a byte-order mark, and
// fields that end in a cut UTF-8 sequence.
#include <gtest/gtest.h>

#include <string>

#include "program_map.h"
#include "test_files.h"
#include "utf8.h"

namespace {

std::wstring TestFile(const wchar_t* name) {
  return TestFolder(L"program_map_encoding_test") + L"\\" + name;
}

std::wstring Show(const ProgramMap& map) {
  std::wstring out;
  for (const ProgramEntry& e : map) out += L"[" + e.name + L"|" + e.path + L"]";
  return out;
}

// `units` as UTF-16 bytes in the given order, after a byte-order mark.
std::string Utf16Bytes(const std::wstring& units, bool bigEndian, bool mark = true) {
  std::string out;
  const std::wstring text = mark ? L"\xFEFF" + units : units;
  for (wchar_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// As Windows PowerShell's Set-Content and Out-File leave a map: CRLF and a
// line end after the closing brace.
const std::wstring kEdited =
    L"{\r\n    \"myapp\": \"D:\\\\tools\\\\myapp.exe\",\r\n"
    L"    \"工具\": \"C:\\\\工具箱\\\\\U0001F600.exe\"\r\n}\r\n";
const std::wstring kEditedEntries =
    L"[myapp|D:\\tools\\myapp.exe][工具|C:\\工具箱\\\U0001F600.exe]";

}  // namespace

TEST(ProgramMapEncodingTest, Utf16MapsReadAsTheirUtf8Form) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-16 LE", Utf16Bytes(kEdited, false)},
      {"UTF-16 BE", Utf16Bytes(kEdited, true)},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + ToUtf8(kEdited)},
      {"UTF-8", ToUtf8(kEdited)},
  };
  for (const Case& c : cases) {
    const std::wstring path = TestFile(L"edited.json");
    WriteFileBytes(path, c.bytes);
    ProgramMap map;
    EXPECT_TRUE(LoadProgramMap(path, map)) << c.what;
    EXPECT_EQ(Show(map), kEditedEntries) << c.what;
    // A save writes the usual form.
    ASSERT_TRUE(SaveProgramMap(path, map));
    EXPECT_EQ(ReadFileBytes(path), FormatProgramMap(map)) << c.what;
  }
}

TEST(ProgramMapEncodingTest, Utf16MapsWithoutBracesAreUnreadable) {
  for (bool bigEndian : {false, true}) {
    for (const wchar_t* text : {L"", L"  \r\n", L"{\"a\": \"b\"", L"\"a\": \"b\"}"}) {
      ProgramMap map;
      EXPECT_FALSE(ParseProgramMap(Utf16Bytes(text, bigEndian), map)) << ToUtf8(text);
      EXPECT_TRUE(map.empty());
    }
  }
}

// Each field is decoded as the NUL-terminated conversion decodes it alone,
// whatever the platform does with a sequence cut by the end of its input.
TEST(ProgramMapEncodingTest, FieldsEndingInCutSequencesDecodeAsNulTerminatedText) {
  const std::string fields[] = {
      "a\xC3",
      "a\xE4\xB8",
      "\xE4",
      "a\xF0\x9F\x98",
      "\xF0\x9F",
      "\xF0",
      "\xE4\xB8\xE4",
      "x\xED\xA0",
      "\xC3\xA9\xE4",
      "\xF4\x90\x80",
      "ab\xE4\xB8\xA5",
      "\xE5\xB7\xA5\xE5",
      "\xC0",
      "\x80",
      "a\xFF",
      // A cut sequence a byte or two before the field's end.
      std::string("\xE4") + "a",
      std::string("\xF0\x9F") + "ab",
      std::string("\xC3\xA9\xE4") + "b",
      std::string("\xF0") + "a\xE4",
  };
  for (const std::string& field : fields) {
    for (const std::string& tail : {std::string(), std::string(1, '\0') + "rest"}) {
      const std::string key = field + tail;
      const std::string value = "v" + field + tail;
      ProgramMap map;
      ASSERT_TRUE(
          ParseProgramMap("{\"" + key + "\": \"" + value + "\", \"z\": \"" + field + "\"}", map));
      ASSERT_EQ(map.size(), 2u);
      // FromUtf8 reads its input up to the NUL.
      EXPECT_EQ(map[0].name, FromUtf8(key)) << ToUtf8(map[0].name);
      EXPECT_EQ(map[0].path, FromUtf8(value)) << ToUtf8(map[0].path);
      EXPECT_EQ(map[1].path, FromUtf8(field)) << ToUtf8(map[1].path);
    }
  }
}

// A doubled backslash reads as one whatever stands beside it: bytes that
// are not UTF-8 never take a backslash into their replacement.
TEST(ProgramMapEncodingTest, DoubledBackslashesBesideBrokenSequencesReadAsOne) {
  const std::string neighbours[] = {"",     "a",    "\xE4",         "\xE4\xB8",    "\xB8\xA5",
                                    "\xC3", "\xFF", "\xF0\x9F\x98", "\xE5\xB7\xA5"};
  for (const std::string& before : neighbours) {
    for (const std::string& after : neighbours) {
      ProgramMap map;
      ASSERT_TRUE(ParseProgramMap("{\"a\": \"" + before + "\\\\" + after + "\"}", map));
      ASSERT_EQ(map.size(), 1u);
      EXPECT_EQ(map[0].path, FromUtf8(before + "\\" + after))
          << testing::PrintToString(before) << " " << testing::PrintToString(after);
    }
  }
}

// A command that saves the map again reads it only when every name and path
// came through whole; a list reads what it can, as before.
TEST(ProgramMapEncodingTest, MapsForUpdateMustBeReadWhole) {
  std::string oddLength = Utf16Bytes(kEdited, false);
  oddLength.pop_back();
  struct Case {
    const char* what;
    std::string bytes;
    bool forUpdate;
    bool forList;
  };
  const Case cases[] = {
      {"UTF-8", ToUtf8(kEdited), true, true},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + ToUtf8(kEdited), true, true},
      {"UTF-16 LE", Utf16Bytes(kEdited, false), true, true},
      {"UTF-16 BE", Utf16Bytes(kEdited, true), true, true},
      {"empty body", "{}", true, true},
      {"U+FFFD as such", "{\"\xEF\xBF\xBD\": \"x\"}", true, true},
      {"bytes outside the braces", "\xFF{\"a\": \"x\"}\xFE", true, true},
      {"code page 936 in a path", "{\"a\": \"D:\\\\\xB9\xA4\xBE\xDF\"}", false, true},
      {"overlong form", "{\"a\": \"\xC0\xAF\"}", false, true},
      {"encoded surrogate", "{\"a\": \"\xED\xA0\x80\"}", false, true},
      {"cut sequence", "{\"a\xE4\": \"x\"}", false, true},
      {"NUL in a name", std::string("{\"a\0b\": \"x\"}", 12), false, true},
      {"NUL in a path", std::string("{\"a\": \"x\0\"}", 11), false, true},
      {"UTF-16 LE without a mark", Utf16Bytes(kEdited, false, false), false, true},
      {"UTF-16 of an odd length", oddLength, false, true},
      {"UTF-16 with an unpaired surrogate", Utf16Bytes(L"{\"a\": \"\xDC00\"}", false), false, true},
      {"unreadable", "{\"a\": \"x\"", false, false},
  };
  for (const Case& c : cases) {
    const std::wstring path = TestFile(L"update.json");
    WriteFileBytes(path, c.bytes);
    ProgramMap map;
    EXPECT_EQ(LoadProgramMapForUpdate(path, map), c.forUpdate) << c.what;
    if (!c.forUpdate) {
      EXPECT_TRUE(map.empty()) << c.what;
    }
    ProgramMap listed;
    EXPECT_EQ(LoadProgramMap(path, listed), c.forList) << c.what;
    if (c.forUpdate) {
      EXPECT_EQ(Show(map), Show(listed)) << c.what;
    }
  }
  ProgramMap map;
  EXPECT_FALSE(LoadProgramMapForUpdate(TestFile(L"missing.json"), map));
}
