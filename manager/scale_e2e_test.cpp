// A registry of 10,000 programs: listed, added to, removed from, and built
// into a launcher that starts the first, a middle and the last entry. The
// times of these steps are measured by bench/scale.sh, not here.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "e2e_support.h"
#include "launcher_list.h"
#include "manager_paths.h"
#include "program_map.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

const int kEntries = 10000;
const std::wstring kScaleDir = L"D:\\zelk-scale-test";

std::wstring EntryName(int i) { return L"entry-" + std::to_wstring(i); }

// The entries to start are probes; the others need not exist.
std::wstring EntryPath(int i) {
  if (i == 0 || i == kEntries / 2 || i == kEntries - 1) {
    return kScaleDir + L"\\" + EntryName(i) + L"\\probe_console.exe";
  }
  return kScaleDir + L"\\programs\\" + EntryName(i) + L".exe";
}

TEST(ScaleTest, TenThousandEntries) {
  ResetBaseDir();
  std::error_code ignored;
  fs::remove_all(fs::path(kScaleDir), ignored);
  ProgramMap map;
  for (int i = 0; i < kEntries; ++i) map.push_back({EntryName(i), EntryPath(i)});
  for (int i : {0, kEntries / 2, kEntries - 1}) CopyFromBuildTree(ZELK_PROBE_CONSOLE, EntryPath(i));
  const std::wstring added = kScaleDir + L"\\added\\probe_console.exe";
  CopyFromBuildTree(ZELK_PROBE_CONSOLE, added);
  WriteFileBytes(kMapFile, FormatProgramMap(map));

  std::string output;
  EXPECT_EQ(RunZelkPlus(L"--list", output), 0);
  EXPECT_TRUE(output == ManagerList(map)) << "the list differs";

  EXPECT_EQ(RunZelkPlus(added, output), 0);
  EXPECT_EQ(output, CompletedAdd("probe_console", added));
  map.push_back({L"probe_console", added});
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(map));

  const std::wstring folder = CurrentFolder();
  for (int i : {0, kEntries / 2, kEntries - 1}) {
    EXPECT_EQ(
        RunProgram(InBaseDir(L"zelk.exe") + L" " + EntryName(i) + L" \"an argument\"", "", output),
        0);
    EXPECT_EQ(output, Crlf(ProbeReport(folder, EntryPath(i), {"an argument"})));
  }
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" probe_console", "", output), 0);
  EXPECT_EQ(output, Crlf(ProbeReport(folder, added, {})));

  const std::wstring middle = EntryName(kEntries / 2);
  EXPECT_EQ(RunZelkPlus(L"--remove " + middle, output), 0);
  EXPECT_EQ(output, CompletedRemove(ToUtf8(middle)));
  map.erase(map.begin() + kEntries / 2);
  EXPECT_EQ(ReadFileBytes(kMapFile), FormatProgramMap(map));
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" " + middle, "", output), 1);
  // The names one edit away, in table order.
  EXPECT_EQ(output, Crlf("未找到程序: " + ToUtf8(middle) +
                         "\n你是不是要找: entry-500, entry-1000, entry-2000\n"
                         "输入 zelk 查看所有程序。\n"));
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe"), "", output), 0);
  EXPECT_TRUE(output == LauncherList(map)) << "the launcher's list differs";
}

}  // namespace
