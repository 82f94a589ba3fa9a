// zelk-plus out of memory, as in a job with a memory limit: one line that
// says so, the closing pause, exit code 1, and nothing changed or held. Wine
// keeps no job memory limit; a Windows program under Wine is a Linux
// process, so Linux's limit on its data stands in for it, under which a map
// larger than the limit cannot be read.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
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

// A fresh base directory whose map is larger than the limit; its bytes.
std::string MapLargerThanTheLimit() {
  ResetCommandTest();
  MakeProgram(kProgram);
  // Built in place: Wine's heap slows down under many blocks freed among
  // many in use, and the same entries made of temporaries in a growing
  // vector took a minute and a half.
  ProgramMap map;
  map.reserve(kEntries);
  const std::wstring padding(200, L'x');
  for (int i = 0; i < kEntries; ++i) {
    const std::wstring number = std::to_wstring(i);
    map.emplace_back();
    map.back().name = L"name" + number;
    std::wstring& path = map.back().path;
    path.reserve(sizeof("D:\\filler\\.exe") + padding.size() + number.size());
    path += L"D:\\filler\\";
    path += padding;
    path += number;
    path += L".exe";
  }
  std::string bytes = FormatProgramMap(map);
  WriteFileBytes(kMapFile, bytes);
  return bytes;
}

TEST(OutOfMemoryTest, CommandsThatRunOutOfMemoryStopWithOneLineAndThePause) {
  const std::string bytes = MapLargerThanTheLimit();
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

// A terminal's log without its escape sequences.
std::string WithoutEscapes(const std::string& log) {
  std::string text;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '\x1b' && i + 1 < log.size() && log[i + 1] == '[') {
      for (i += 2; i < log.size() && !isalpha(static_cast<unsigned char>(log[i]));) ++i;
    } else {
      text += log[i];
    }
  }
  return text;
}

// The closing pause waits only in a console, for as long as the user
// takes: the lock must be gone by then. The run is in a terminal under
// `script`, whose input is held back until the test has looked; the
// terminal's log shows the prompt (as text that Wine's console passes on
// byte by byte, so only its ASCII part is looked for), and Enter is a
// carriage return to Wine's console on a terminal.
TEST(OutOfMemoryTest, TheLockIsGoneWhileTheClosingPauseWaits) {
  MapLargerThanTheLimit();
  const std::wstring log = std::wstring(kProgramDir) + L"\\console.log";
  const std::wstring status = std::wstring(kProgramDir) + L"\\status";
  const std::wstring go = std::wstring(kProgramDir) + L"\\go";
  const std::string run = "ulimit -d " + std::to_string(kDataLimitKb) + " && exec wine '" +
                          UnixPathOf(std::wstring(kBaseDir) + L"\\zelk-plus.exe") +
                          "' --remove name1";
  const std::string console =
      "(until [ -f go ]; do sleep 0.1; done; printf '\\r') | script -qfec \"" + run +
      "\" console.log >/dev/null 2>&1; echo $? >status";
  ASSERT_EQ(RunUnixCommand({"/bin/sh", "-c", "(" + console + ") </dev/null >/dev/null 2>&1 &"},
                           kProgramDir),
            0);
  bool paused = false;
  for (int attempt = 0; attempt < 600 && !paused; ++attempt) {
    Sleep(100);
    paused = WithoutEscapes(ReadFileBytes(log)).find("Enter") != std::string::npos;
  }
  EXPECT_TRUE(paused) << "no closing pause: " << ReadFileBytes(log);
  EXPECT_FALSE(FileExists(kRunLockFile)) << "the lock is held through the closing pause";
  WriteFileBytes(go, "");
  for (int attempt = 0; attempt < 600 && !FileExists(status); ++attempt) Sleep(100);
  EXPECT_EQ(ReadFileBytes(status), "1\n") << "the run's exit code";
}

}  // namespace
