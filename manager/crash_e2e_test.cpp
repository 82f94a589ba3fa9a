// Adds and removes killed at random moments, as a crash or a closed console
// would end them: the map is always wholly old or wholly new, the data source
// always one that a run wrote whole, and the next add works.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "command_test_support.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace {

const int kRounds = 120;
const int kPrograms = 6;
// A run saves the map within its first few tens of milliseconds and ends
// within about half a second: most kills fall early, the rest anywhere.
const unsigned kEarlyDelayMs = 60;
const unsigned kLongestDelayMs = 700;

// Entries that make each save large, so that more kills fall inside one.
const int kFiller = 3000;

std::wstring ProgramName(int i) { return L"crash-" + std::to_wstring(i); }

std::wstring ProgramPath(int i) {
  return std::wstring(kProgramDir) + L"\\" + ProgramName(i) + L".exe";
}

bool HasEntry(const ProgramMap& map, const std::wstring& name) {
  for (const ProgramEntry& entry : map) {
    if (entry.name == name) return true;
  }
  return false;
}

ProgramMap Without(const ProgramMap& map, const std::wstring& name) {
  ProgramMap kept;
  for (const ProgramEntry& entry : map) {
    if (entry.name != name) kept.push_back(entry);
  }
  return kept;
}

// A save's temporary beside the map or the data source.
bool TemporaryFileLeft() {
  for (const wchar_t* file : {kMapFile, kDataSourceFile}) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(file) + L".*-*.tmp").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      return true;
    }
  }
  return false;
}

TEST(CrashTest, KilledRunsLeaveAWholeMapAndTheNextAddWorks) {
  ResetCommandTest();
  for (int i = 0; i <= kPrograms; ++i) MakeProgram(ProgramPath(i));

  ProgramMap current;
  for (int i = 0; i < kFiller; ++i) {
    current.push_back({L"filler-" + std::to_wstring(i), L"D:\\filler\\" + std::to_wstring(i)});
  }
  WriteFileBytes(kMapFile, FormatProgramMap(current));
  // Every data source a run may have written, and none at all.
  std::set<std::string> tables = {""};

  // No compiler outlives a killed run to race the next one.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", L"fail");
  std::mt19937 random(1222);
  int keptOld = 0;
  int gotNew = 0;
  int temporaryLeft = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int program = 1 + static_cast<int>(random() % kPrograms);
    const std::wstring name = ProgramName(program);
    const bool remove = HasEntry(current, name);
    ProgramMap next = remove ? Without(current, name) : current;
    if (!remove) next.push_back({name, ProgramPath(program)});
    tables.insert(FormatDataSource(next));

    RunningProgram run = StartProgram(
        InBaseDir(L"zelk-plus.exe") + L" " + (remove ? L"--remove " + name : ProgramPath(program)),
        "\n");
    const unsigned delay = random() % ((round % 3 == 0 ? kLongestDelayMs : kEarlyDelayMs) + 1);
    Sleep(delay);
    KillProgram(run);
    std::string output;
    FinishProgram(run, output);

    SCOPED_TRACE(::testing::Message() << "round " << round);
    const std::string map = ReadFileBytes(kMapFile);
    if (map == FormatProgramMap(next)) {
      current = next;
      ++gotNew;
    } else {
      ASSERT_EQ(map, FormatProgramMap(current)) << "a torn map";
      ++keptOld;
    }
    ASSERT_EQ(tables.count(ReadFileBytes(kDataSourceFile)), 1u) << "a torn data source";
    if (TemporaryFileLeft()) ++temporaryLeft;
  }
  printf("%d killed runs: %d left the old map, %d the new, %d a temporary file\n", kRounds, keptOld,
         gotNew, temporaryLeft);
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(gotNew, 0);

  // A temporary file a killed run left is no obstacle, and a completed run
  // leaves none.
  SetEnvironmentVariableW(L"ZELK_FAKE_GXX", nullptr);
  std::string output;
  EXPECT_EQ(RunZelkPlus(ProgramPath(0), output), 0);
  EXPECT_EQ(output, CompletedAdd("crash-0", ProgramPath(0)));
  current.push_back({L"crash-0", ProgramPath(0)});
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(current));
  EXPECT_EQ(ReadFileBytes(kDataSourceFile), FormatDataSource(current));
  EXPECT_FALSE(TemporaryFileLeft());
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" crash-0 -h", "\n", output), 0);
  EXPECT_NE(output.find("Zelk-Plus - zelk 启动器管理工具"), std::string::npos) << output;
}

}  // namespace
