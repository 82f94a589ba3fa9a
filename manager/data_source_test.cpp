#include "data_source.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace {

std::wstring TestFile(const wchar_t* name) {
  return TestFolder(L"data_source_test") + L"\\" + name;
}

// The text's lines, each with its CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t end;
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    lines.push_back(text.substr(start, end + 2 - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

}  // namespace

TEST(DataSourceTest, EmptyMap) {
  const std::wstring path = TestFile(L"empty.cpp");
  ASSERT_TRUE(WriteDataSource(path, ProgramMap()));
  const std::string text = ReadFileBytes(path);
  EXPECT_EQ(text.size(), 918u);
  EXPECT_EQ(text, FormatDataSource(ProgramMap()));
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "#include \"zelk_data.h\"\r\n");
  EXPECT_EQ(lines[3], "\r\n");
  EXPECT_EQ(lines[4], "const ExeEntry g_exeMap[] = {\r\n");
  EXPECT_EQ(lines[5], "};\r\n");
  EXPECT_EQ(lines[6], "const int g_exeCount = sizeof(g_exeMap) / sizeof(g_exeMap[0]);\r\n");
  EXPECT_EQ(lines[24], "}\r\n");
  EXPECT_EQ(text.find('\t'), std::string::npos);
}

TEST(DataSourceTest, EntryLines) {
  const std::string myapp = FormatDataSource({{L"myapp", L"D:\\tools\\myapp.exe"}});
  EXPECT_EQ(myapp.size(), 962u);
  EXPECT_EQ(Lines(myapp)[5], "    { L\"myapp\", L\"D:\\\\tools\\\\myapp.exe\" },\r\n");

  const std::string cjk = FormatDataSource({{L"编辑器-新版", L"D:\\工具箱\\编辑器，新版.exe"}});
  EXPECT_EQ(Lines(cjk)[5], "    { L\"编辑器-新版\", L\"D:\\\\工具箱\\\\编辑器，新版.exe\" },\r\n");
  EXPECT_EQ(Lines(cjk)[5].size(), 72u);

  const ProgramMap three = {{L"a", L"C:\\a.exe"}, {L"b", L"C:\\b.exe"}, {L"c", L"C:\\c.exe"}};
  const std::vector<std::string> lines = Lines(FormatDataSource(three));
  ASSERT_EQ(lines.size(), 28u);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(lines[i].substr(lines[i].size() - 4), "},\r\n");
  EXPECT_EQ(lines[8], "};\r\n");
}

// Every stored string must come back out of its literal unchanged.
TEST(DataSourceTest, EscapesNamesLikePathsAndControlBytesInOctal) {
  const struct {
    const wchar_t* name;
    const wchar_t* path;
    const char* line;
  } cases[] = {
      {L"back\\", L"C:\\a \"b\".exe", "    { L\"back\\\\\", L\"C:\\\\a \\\"b\\\".exe\" },\r\n"},
      {L"q\"", L"\\\\srv\\x.exe", "    { L\"q\\\"\", L\"\\\\\\\\srv\\\\x.exe\" },\r\n"},
      {L"t\tn\n1", L"C:\\x\r\n.exe", "    { L\"t\\011n\\0121\", L\"C:\\\\x\\015\\012.exe\" },\r\n"},
      {L"\x01\x1F\x7F~", L"", "    { L\"\\001\\037\\177~\", L\"\" },\r\n"},
      {L"", L"C:\\e.exe", "    { L\"\", L\"C:\\\\e.exe\" },\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(FormatDataSource({{c.name, c.path}}))[5], c.line);
  }
}

TEST(DataSourceTest, LongerOldFileLeavesNoTrace) {
  const std::wstring path = TestFile(L"longer.cpp");
  ProgramMap many;
  for (int i = 0; i < 50; ++i) many.push_back({L"n" + std::to_wstring(i), L"C:\\x.exe"});
  ASSERT_TRUE(WriteDataSource(path, many));
  const ProgramMap one = {{L"myapp", L"D:\\tools\\myapp.exe"}};
  ASSERT_TRUE(WriteDataSource(path, one));
  EXPECT_EQ(ReadFileBytes(path), FormatDataSource(one));
}

TEST(DataSourceTest, HeldTargetGivesFalseAndKeepsTheOldFile) {
  const std::wstring path = TestFile(L"held.cpp");
  const ProgramMap old = {{L"old", L"C:\\old.exe"}};
  ASSERT_TRUE(WriteDataSource(path, old));
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteDataSource(path, {{L"new", L"C:\\new.exe"}}));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), FormatDataSource(old));

  EXPECT_FALSE(WriteDataSource(TestFile(L"no\\such\\dir.cpp"), old));
}
