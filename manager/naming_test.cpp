/*
 * Checks names as exact strings, through real map files on disk. The table test writes a map for
 * each row and asks for a name against it; the others cover a map that cannot be read and, for
 * each code unit but NUL, whether it separates. MapWith writes to one fixed path, so a map must be
 * used before the next call replaces it.
 */
#include "naming.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_map.h"
#include "test_files.h"
#include "utf8.h"

namespace {

std::wstring TestDir() { return TestFolder(L"naming_test"); }

// The paths are made up from the names, since the clash check looks at names alone. A failed save
// is reported, but the path is returned all the same: ASSERT_TRUE would need a void function.
std::wstring MapWith(const std::vector<std::wstring>& names) {
  ProgramMap map;
  for (const std::wstring& name : names) map.push_back({name, L"C:\\x\\" + name + L".exe"});
  std::wstring path = TestDir() + L"\\exe-map.json";
  EXPECT_TRUE(SaveProgramMap(path, map));
  return path;
}

// The names in taken fill the map, in whatever case the row needs: "FOO-APP-2" blocks "foo-App-2".
struct NamingCase {
  const wchar_t* fullPath;
  const wchar_t* customName;
  std::vector<std::wstring> taken;
  const wchar_t* expected;
};

}  // namespace

TEST(NamingTest, MakesTheExpectedNames) {
  const NamingCase cases[] = {
      {L"C:\\tools\\My App (x64).exe", L"", {}, L"My-App-x64"},
      {L"D:\\tools\\myapp.exe", L"", {}, L"myapp"},
      {L"C:\\Program Files\\7-Zip\\7zFM.exe", L"", {}, L"7zFM"},
      {L"D:\\游戏\\原神【官方】.exe", L"", {}, L"原神-官方"},
      {L"D:\\工具箱\\编辑器，新版.exe", L"", {}, L"编辑器-新版"},
      {L"C:\\x\\(beta) tool!.exe", L"", {}, L"beta-tool"},
      {L"C:\\x\\a--b.exe", L"", {}, L"a-b"},
      {L"C:\\x\\a - b.exe", L"", {}, L"a-b"},
      {L"C:\\x\\node.js.exe", L"", {}, L"node.js"},
      {L"C:\\x\\A_B.EXE", L"", {}, L"A_B"},
      {L"C:\\x\\.exe", L"", {}, L"unknown"},
      {L"C:\\x\\---.exe", L"", {}, L"unknown"},
      {L"C:\\x\\y.exe", L"My Tool!", {}, L"My-Tool"},
      {L"C:\\x\\y.exe", L"(x)", {}, L"x"},
      {L"C:\\x\\y.exe", L"a.b c", {}, L"a.b-c"},
      {L"D:\\tools\\foo\\App.exe", L"", {L"app"}, L"foo-App"},
      {L"D:\\tools\\foo\\App.exe", L"", {L"app", L"foo-app"}, L"foo-App-2"},
      {L"D:\\tools\\foo\\App.exe", L"", {L"app", L"foo-app", L"FOO-APP-2"}, L"foo-App-3"},
      {L"D:\\【】\\app.exe", L"", {L"APP"}, L"unknown-app"},
      {L"C:\\app.exe", L"", {L"app"}, L"C-app"},
      {L"C:\\x\\y.exe", L"app", {L"app"}, L"app-2"},
      {L"C:\\x\\y.exe", L"app", {L"app", L"app-2"}, L"app-3"},
      // Further edges.
      {L"C:\\x\\y.exe", L"-- :()--", {}, L"unknown"},
      {L"C:\\x\\y.exe", L"?", {}, L"unknown"},
      {L"C:\\x\\y.exe", L"\xFF1F", {}, L"\xFF1F"},
      {L"C:\\x\\MyTool.EXE", L"", {}, L"MyTool"},
      {L"C:\\x\\Äpp.exe", L"", {L"äpp"}, L"Äpp"},
      {L"C:\\x\\y.exe",
       L"a\tb\x3000"
       L"c",
       {},
       L"a\tb\x3000"
       L"c"},
      {L"D:\\tools\\foo\\App.exe", L"App", {L"app"}, L"App-2"},
      {L"C:\\x\\y.exe", L"-a-(b)-", {}, L"a-b"},
      {L"C:\\x\\.hidden.exe", L"", {}, L".hidden"},
      // The prefix goes on once, and the suffix onto the prefixed name.
      {L"D:\\tools\\foo\\App.exe", L"", {L"app", L"APP", L"foo-app"}, L"foo-App-2"},
      // Slashes count as separators; no folder means no prefix.
      {L"C:/x/foo/app.exe", L"", {L"app"}, L"foo-app"},
      {L"C:\\x/foo\\app.exe", L"", {L"app"}, L"foo-app"},
      {L"app.exe", L"", {L"app"}, L"app-2"},
      {L"\\app.exe", L"", {L"app"}, L"unknown-app"},
      {L"C:\\x\\app.exe",
       L"app",
       {L"app", L"app-2", L"app-3", L"app-4", L"app-5", L"app-6", L"app-7", L"app-8", L"app-9",
        L"app-10"},
       L"app-11"},
  };
  for (const NamingCase& c : cases) {
    const std::wstring mapFile = MapWith(c.taken);
    // Compared as UTF-8, the form in which the failure message shows the two inputs.
    EXPECT_EQ(ToUtf8(MakeEntryName(c.fullPath, c.customName, mapFile)), ToUtf8(c.expected))
        << ToUtf8(c.fullPath) << " / " << ToUtf8(c.customName);
  }
}

// Covers two ways for a load to fail: there is no file, or another handle holds it. Both must give
// the plain name, without prefix or number.
TEST(NamingTest, UnreadableMapSkipsTheClashChecks) {
  const std::wstring missing = TestDir() + L"\\no-such-map.json";
  EXPECT_EQ(MakeEntryName(L"D:\\tools\\foo\\App.exe", L"", missing), L"App");
  EXPECT_EQ(MakeEntryName(L"C:\\x\\y.exe", L"app", missing), L"app");

  const std::wstring held = MapWith({L"app"});
  // Share mode 0 makes later opens of the file fail until this handle is closed. The reader may
  // wait and try again, but has to give up in the end.
  HANDLE lock = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_EQ(MakeEntryName(L"D:\\tools\\foo\\app.exe", L"", held), L"app");
  CloseHandle(lock);
  // The same call with the handle closed finds "app" and adds the prefix, which shows that the
  // plain name above came from the held file and not from a map without a clash.
  EXPECT_EQ(MakeEntryName(L"D:\\tools\\foo\\app.exe", L"", held), L"foo-app");
}

// Exactly the 38 listed units become "-"; every other code unit is kept.
TEST(NamingTest, SeparatorSetIsExactlyTheListedOne) {
  // Spelled out again because kSeparators is local to naming.cpp; a change to the set has to be
  // made in both places.
  const std::wstring separators =
      L" :\xFF1A\\/:*?\"<>|()\xFF08\xFF09[]\x3010\x3011&@#$%^+={};,!\xFF0C\x3002\x3001\xFF1B\xFF01";
  // The count includes the colon twice, so the set holds 37 different units.
  ASSERT_EQ(separators.size(), 38u);
  // The counter is wider than a 16-bit wchar_t, which would wrap from 0xFFFF to 0 and keep the
  // loop from ending.
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    const wchar_t c = static_cast<wchar_t>(unit);
    // The letters keep the dash from being trimmed as a leading or trailing one; a separator alone
    // would give "unknown".
    const std::wstring input = std::wstring(L"a") + c + L"b";
    const bool separates = separators.find(c) != std::wstring::npos || c == L'-';
    EXPECT_EQ(SanitizeName(input), separates ? L"a-b" : input) << "unit " << unit;
  }
}
