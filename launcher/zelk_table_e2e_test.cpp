// The launcher built from a map: every name and path, however awkward,
// listed and found exactly as the map holds it, compiled under the fixed
// switches, for random tables and an empty one.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "launcher_list.h"
#include "utf8.h"
#include "zelk_e2e_test_support.h"

namespace zelk_e2e {
namespace {

// Each name and path as it is stored, however awkward, in a launcher that
// compiles under the fixed switches.
TEST(LauncherBuildTest, AwkwardNamesAndPathsAreListedAndFoundExactly) {
  ResetBaseDir();
  PrepareTestDir();
  const ProgramMap map = {
      {L"a\\", kConsoleProbe},
      {L"say \"hi\"", L"D:\\\"quoted\"\\x.exe"},
      {L"tab\there", L"D:\\tab\there.exe"},
      {L"line\nfeed", L"D:\\line\nfeed.exe"},
      {L"编辑器-新版", L"D:\\工具箱\\编辑器，新版.exe"},
      {L"", L"C:\\ends in\\"},
      {L"x", L""},
  };
  BuildLauncher(map);
  std::string output;
  EXPECT_EQ(RunZelk(L"", output), 0);
  EXPECT_EQ(output, Crlf("\n已注册 7 个程序:\n\n"
                         "  a\\           " +
                         ToUtf8(kConsoleProbe) +
                         "\n"
                         "  say \"hi\"     D:\\\"quoted\"\\x.exe\n"
                         "  tab\there     D:\\tab\there.exe\n"
                         "  line\nfeed    D:\\line\nfeed.exe\n"
                         "  编辑器-新版  D:\\工具箱\\编辑器，新版.exe\n"
                         "               C:\\ends in\\\n"
                         "  x            \n" +
                         // The map file cannot hold such names as they are.
                         kNotConfirmedHint));

  EXPECT_EQ(RunZelk(L" a\\ \"say \\\"hi\\\"\"", output), 0);
  EXPECT_EQ(output, Crlf(ProbeReport(CurrentFolder(), kConsoleProbe, {"say \"hi\""})));
}

// Text made of pieces the escaping must carry into a literal and back: each
// with the columns the listing gives it.
struct Piece {
  const wchar_t* text;
  int width;
};

const Piece kPieces[] = {
    {L"a", 1},    {L"Z", 1},     {L"7", 1},       {L"0", 1},      {L"\\", 1},
    {L"\\\\", 2}, {L"\"", 1},    {L" ", 1},       {L"\t", 1},     {L"\n", 1},
    {L"\r", 1},   {L"\x01", 1},  {L"\x1b", 1},    {L"\x1f", 1},   {L"\x7f", 1},
    {L"?\?=", 3}, {L"\\x41", 4}, {L"\\u0041", 6}, {L"%", 1},      {L"&", 1},
    {L"'", 1},    {L"\xE9", 1},  {L"工具", 4},    {L"\xFF0C", 2}, {L"\U0001F600", 2},
};

// Up to `most` pieces, none at all included.
std::wstring RandomText(std::mt19937& random, int most, int& width) {
  std::wstring text;
  width = 0;
  const int count = static_cast<int>(random() % (most + 1));
  for (int i = 0; i < count; ++i) {
    const Piece& piece = kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    text += piece.text;
    width += piece.width;
  }
  return text;
}

// Random tables from a fixed seed, compiled once: the launcher lists every
// name and path exactly as the map held it.
TEST(LauncherBuildTest, GeneratedTableListsExactlyItsStrings) {
  ResetBaseDir();
  std::mt19937 random(61);
  const int kEntries = 3000;
  ProgramMap map;
  std::vector<int> widths;
  for (int i = 0; i < kEntries; ++i) {
    int width = 0;
    int pathWidth = 0;
    const std::wstring name = RandomText(random, 8, width);
    map.push_back({name, RandomText(random, 12, pathWidth)});
    widths.push_back(width);
  }
  BuildLauncher(map);

  std::string output;
  EXPECT_EQ(RunZelk(L"", output), 0);
  // The map file cannot hold such names as they are.
  const std::string want = LauncherList(map, widths) + Crlf(kNotConfirmedHint);
  size_t differs = 0;
  while (differs < output.size() && differs < want.size() && output[differs] == want[differs]) {
    ++differs;
  }
  EXPECT_TRUE(output == want) << "the listing differs from byte " << differs << ": "
                              << want.substr(differs > 40 ? differs - 40 : 0, 80);
}

TEST(LauncherBuildTest, EmptyTable) {
  ResetBaseDir();
  BuildLauncher(ProgramMap());
  std::string output;
  EXPECT_EQ(RunZelk(L"", output), 0);
  EXPECT_EQ(output, LauncherList(ProgramMap()));
  EXPECT_EQ(RunZelk(L" x", output), 1);
  EXPECT_EQ(output, Crlf("未找到程序: x\n输入 zelk 查看所有程序。\n"));
}

}  // namespace
}  // namespace zelk_e2e
