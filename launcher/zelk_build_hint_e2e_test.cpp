// zelk's word that its table may be stale: after a list or a name it cannot
// find, one line names zelk-plus --rebuild when the build record does not
// say that this zelk.exe was built from the map file as it is now.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base_dir.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "zelk_e2e_test_support.h"

namespace zelk_e2e {
namespace {

const std::string kNotFound = "未找到程序: zzzzzz\n输入 zelk 查看所有程序。\n";

const ProgramMap kMap = {{L"alpha", L"D:\\p\\alpha.exe"}, {L"beta", L"D:\\p\\beta.exe"}};

TEST(LauncherBuildHintTest, OnlyALauncherBuiltFromTheMapAsItIsSaysNothing) {
  ResetBaseDir();
  BuildLauncher(kMap);
  const std::string map = ReadFileBytes(kMapFile);
  const std::string record = ReadFileBytes(kLauncherRecordFile);
  ASSERT_FALSE(record.empty());
  ProgramMap more = kMap;
  more.push_back({L"gamma", L"D:\\p\\gamma.exe"});
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string hint;
  };
  const Case cases[] = {
      {"built from the map", [] {}, ""},
      // As a run killed between the map's save and the data source's write
      // leaves it, or one whose compile failed.
      {"the map saved since", [&] { WriteFileBytes(kMapFile, FormatProgramMap(more)); },
       kOutOfStepHint},
      {"the map gone", [] { DeleteFileW(kMapFile); }, kOutOfStepHint},
      {"no record", [] { DeleteFileW(kLauncherRecordFile); }, kNotConfirmedHint},
      {"a record of another zelk.exe",
       [&] {
         std::string other = record;
         char& digit = other[other.find('\n') - 1];
         digit = digit == '0' ? '1' : '0';
         WriteFileBytes(kLauncherRecordFile, other);
       },
       kNotConfirmedHint},
      {"a record without the map, as earlier releases wrote it",
       [&] { WriteFileBytes(kLauncherRecordFile, record.substr(0, record.find("exe-map.json"))); },
       kNotConfirmedHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(kMapFile, map);
    WriteFileBytes(kLauncherRecordFile, record);
    c.make();
    std::string output;
    EXPECT_EQ(RunZelk(L"", output), 0);
    EXPECT_EQ(output, LauncherList(kMap) + Crlf(c.hint));
    EXPECT_EQ(RunZelk(L" zzzzzz", output), 1);
    EXPECT_EQ(output, Crlf(kNotFound + c.hint));
    // A name found says nothing more.
    EXPECT_EQ(RunZelk(L" --path alpha", output), 0);
    EXPECT_EQ(output, Crlf("D:\\p\\alpha.exe\n"));
  }
}

}  // namespace
}  // namespace zelk_e2e
