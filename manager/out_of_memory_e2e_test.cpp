// zelk-plus out of memory, as in a job with a memory limit: one line that
// says so, the closing pause, exit code 1, and nothing changed or held. Wine
// keeps no job memory limit; a Windows program under Wine is a Linux
// process, so Linux's limit on its data stands in for it, under which a map
// larger than the limit cannot be read.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "command_test_support.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "out_of_memory.h"
#include "program_map.h"
#include "unix_command.h"
#include "utf8.h"

namespace {

// Far below the map, far above what the program needs for anything else.
const int kDataLimitKb = 65536;
const int kEntries = 400000;
const wchar_t kOutput[] = L"D:\\zelk-command-test\\out-of-memory.out";
const wchar_t kErrors[] = L"D:\\zelk-command-test\\out-of-memory.err";
const wchar_t kProgram[] = L"D:\\zelk-command-test\\prog.exe";

// zelk-plus from the base directory with `arguments` under the limit.
int RunWithLimit(const std::string& arguments, std::string& output, std::string& errors) {
  const int code = RunWithDataLimit(std::wstring(kBaseDir) + L"\\zelk-plus.exe", arguments,
                                    kDataLimitKb, kOutput, kErrors, kProgramDir);
  output = ReadFileBytes(kOutput);
  errors = ReadFileBytes(kErrors);
  return code;
}

TEST(OutOfMemoryTest, CommandsThatRunOutOfMemoryStopWithOneLineAndThePause) {
  ResetCommandTest();
  MakeProgram(kProgram);
  ProgramMap map;
  const std::wstring padding(200, L'x');
  for (int i = 0; i < kEntries; ++i) {
    const std::wstring number = std::to_wstring(i);
    map.push_back({L"name" + number, L"D:\\filler\\" + padding + number + L".exe"});
  }
  const std::string bytes = FormatProgramMap(map);
  map.clear();
  WriteFileBytes(kMapFile, bytes);
  for (const std::string& arguments :
       {std::string("--list"), "'" + ToUtf8(kProgram) + "'", std::string("--remove name1")}) {
    std::string output;
    std::string errors;
    EXPECT_EQ(RunWithLimit(arguments, output, errors), 1) << arguments;
    EXPECT_EQ(output, Crlf(kOutOfMemoryLine) + kClosingPrompt) << arguments;
    EXPECT_EQ(errors, "") << arguments;
    EXPECT_FALSE(FileExists(kRunLockFile)) << arguments;
  }
  EXPECT_TRUE(ReadFileBytes(kMapFile) == bytes) << "the map changed";
  EXPECT_EQ(CompilerLog(), "");
}

}  // namespace
