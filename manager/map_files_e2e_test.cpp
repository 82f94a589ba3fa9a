// The map and data source files as users and other tools leave them: maps
// saved as UTF-16 or in another encoding, a map that is a folder, names that
// the save's temporaries might want, and files held open for a moment.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base_dir.h"
#include "command_test_support.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace {

const std::wstring kApp = std::wstring(kProgramDir) + L"\\myapp.exe";
const std::wstring kTool = std::wstring(kProgramDir) + L"\\tool.exe";
const std::wstring kOther = std::wstring(kProgramDir) + L"\\工具箱.exe";
const std::string kUnreadable = Crlf("无法读取 JSON。\n") + kClosingPrompt;

// The map as Windows PowerShell's Set-Content or Out-File leaves it after an
// edit: CRLF, and a line end after the closing brace.
std::wstring EditedMap(const ProgramMap& map) {
  std::wstring text = L"{\r\n";
  for (size_t i = 0; i < map.size(); ++i) {
    std::wstring path;
    for (wchar_t c : map[i].path) path += c == L'\\' ? L"\\\\" : std::wstring(1, c);
    text += L"    \"" + map[i].name + L"\": \"" + path + L"\"";
    text += i + 1 < map.size() ? L",\r\n" : L"\r\n";
  }
  return text + L"}\r\n";
}

std::string Utf16Bytes(const std::wstring& units, bool bigEndian, bool mark = true) {
  std::string out;
  for (wchar_t c : mark ? L"\xFEFF" + units : units) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// Names in the base directory that a save's temporary could have.
std::set<std::wstring> TemporariesInBaseDir() {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((std::wstring(kBaseDir) + L"\\*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.insert(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class MapFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTest();
    MakeProgram(kApp);
    MakeProgram(kTool);
    MakeProgram(kOther);
    SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  }
};

const ProgramMap kEdited = {{L"tool", kTool}, {L"工具", kOther}};

TEST_F(MapFilesTest, Utf16MapsAreListedUpdatedAndSavedAsUtf8) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "UTF-16 BE" : "UTF-16 LE");
    ResetBaseDir();
    const std::string bytes = Utf16Bytes(EditedMap(kEdited), bigEndian);
    WriteFileBytes(kMapFile, bytes);
    std::string output;
    EXPECT_EQ(RunZelkPlus(L"--list", output), 0);
    EXPECT_EQ(output, ManagerList(kEdited));

    ProgramMap added = kEdited;
    added.push_back({L"myapp", kApp});
    EXPECT_EQ(RunZelkPlus(kApp, output), 0);
    EXPECT_EQ(output, CompletedAdd("myapp", kApp));
    EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(added));
    EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource(added));

    WriteFileBytes(kMapFile, bytes);
    EXPECT_EQ(RunZelkPlus(L"--remove tool", output), 0);
    EXPECT_EQ(output, CompletedRemove("tool"));
    EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap({{L"工具", kOther}}));
  }
}

// A rewrite would lose or change what the reader could not take in whole:
// neither an add nor a remove writes such a map.
TEST_F(MapFilesTest, MapsNotReadWholeAreNeverRewritten) {
  const std::wstring edited = EditedMap(kEdited);
  std::string utf16Cut = Utf16Bytes(edited, false);
  utf16Cut.pop_back();
  std::string utf32 = "\xFF\xFE";
  utf32 += std::string(2, '\0');
  for (char c : ToUtf8(edited)) utf32 += std::string(1, c) + std::string(3, '\0');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-16 LE without a mark", Utf16Bytes(edited, false, false)},
      {"UTF-16 BE without a mark", Utf16Bytes(edited, true, false)},
      {"UTF-16 of an odd length", utf16Cut},
      {"UTF-16 with an unpaired surrogate",
       Utf16Bytes(EditedMap({{L"tool", kTool + L"\xD800"}}), false)},
      {"UTF-32 LE", utf32},
      {"code page 936", "{\n    \"tool\": \"D:\\\\\xB9\xA4\xBE\xDF\\\\tool.exe\"\n}"},
      {"NUL in a path", std::string("{\n    \"tool\": \"D:\\\\a\0b.exe\"\n}", 29)},
      {"NUL in a name", std::string("{\n    \"to\0ol\": \"D:\\\\a.exe\"\n}", 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(kMapFile, c.bytes);
    std::string output;
    EXPECT_EQ(RunZelkPlus(kApp, output), 1);
    EXPECT_EQ(output, kUnreadable);
    EXPECT_EQ(RunZelkPlus(L"--remove tool", output), 1);
    EXPECT_EQ(output, kUnreadable);
    EXPECT_EQ(ReadFileBytes(kMapFile), c.bytes);
  }
  EXPECT_FALSE(FileExists(kDataSourceFile));
  EXPECT_EQ(CompilerLog(), "");
}

TEST_F(MapFilesTest, MapThatIsAFolderStopsEveryCommand) {
  ASSERT_TRUE(CreateDirectoryW(kMapFile, nullptr));
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 1);
  EXPECT_EQ(output, kUnreadable);
  EXPECT_EQ(RunZelkPlus(L"--remove tool", output), 1);
  EXPECT_EQ(output, kUnreadable);
  EXPECT_EQ(RunZelkPlus(L"--list", output), 1);
  EXPECT_EQ(output, Crlf("无法读取 " + ToUtf8(kMapFile) + "\n") + kClosingPrompt);
  EXPECT_TRUE(IsFolder(kMapFile));
  EXPECT_FALSE(FileExists(kDataSourceFile));
  EXPECT_EQ(CompilerLog(), "");
}

// A folder, or a file another program holds, under the name a save once
// used for its temporary does not block the save.
TEST_F(MapFilesTest, NamesInUseBesideTheFilesDoNotBlockSaves) {
  const std::wstring mapTemporary = std::wstring(kMapFile) + L".tmp";
  const std::wstring dataTemporary = std::wstring(kDataSourceFile) + L".tmp";
  ASSERT_TRUE(CreateDirectoryW(mapTemporary.c_str(), nullptr));
  WriteFileBytes(dataTemporary, "someone's");
  HANDLE held = HoldOpen(dataTemporary, 0);
  std::string output;
  EXPECT_EQ(RunZelkPlus(kApp, output), 0);
  EXPECT_EQ(output, CompletedAdd("myapp", kApp));
  EXPECT_EQ(RunZelkPlus(L"--remove myapp", output), 0);
  EXPECT_EQ(output, CompletedRemove("myapp"));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap({}));
  EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource({}));
  EXPECT_TRUE(IsFolder(mapTemporary));
  EXPECT_EQ(ReadFileBytes(dataTemporary), "someone's");
  EXPECT_EQ(TemporariesInBaseDir(),
            (std::set<std::wstring>{L"exe-map.json.tmp", L"zelk_data.cpp.tmp"}));
}

// A scanner that has the map open when the save replaces it lets go a
// moment later: the add waits for it and completes.
TEST_F(MapFilesTest, SaveWaitsForAReaderOfAMoment) {
  const ProgramMap old = {{L"tool", kTool}};
  WriteFileBytes(kMapFile, FormatProgramMap(old));
  HANDLE held = HoldOpen(kMapFile, FILE_SHARE_READ);
  RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" " + kApp, "\n");
  // Let go once the save has begun, and a little later.
  const std::string saving = Added("myapp", kApp) + Bar(0, "正在开始...");
  for (int i = 0; i < 1000 && OutputSoFar(run) != saving; ++i) Sleep(10);
  Sleep(200);
  CloseHandle(held);
  std::string output;
  EXPECT_EQ(FinishProgram(run, output), 0);
  EXPECT_EQ(output, CompletedAdd("myapp", kApp));
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap({{L"tool", kTool}, {L"myapp", kApp}}));
}

// A list that meets the map held, as at the instant of a replace, tries the
// open again; a hold that lasts fails as before.
TEST_F(MapFilesTest, ListWaitsForAMomentaryHold) {
  const ProgramMap map = {{L"tool", kTool}};
  WriteFileBytes(kMapFile, FormatProgramMap(map));
  HANDLE held = HoldOpen(kMapFile, 0);
  RunningProgram run = StartProgram(InBaseDir(L"zelk-plus.exe") + L" --list", "\n");
  Sleep(200);
  CloseHandle(held);
  std::string output;
  EXPECT_EQ(FinishProgram(run, output), 0);
  EXPECT_EQ(output, ManagerList(map));

  held = HoldOpen(kMapFile, 0);
  EXPECT_EQ(RunZelkPlus(L"--list", output), 1);
  CloseHandle(held);
  EXPECT_EQ(output, Crlf("无法读取 " + ToUtf8(kMapFile) + "\n") + kClosingPrompt);
}

}  // namespace
