// zelk-path out of memory, as in a job with a memory limit: the step under
// way stops with one line that says so, then the closing pause and exit
// code 1. Wine keeps no job memory limit; Linux's limit on the data of the
// Wine process stands in for it, under which a profile larger than the
// limit cannot be read.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base_dir.h"
#include "e2e_support.h"
#include "out_of_memory.h"
#include "unix_command.h"
#include "utf8.h"
#include "zelk_path_test_support.h"

namespace {

const int kDataLimitKb = 65536;
const size_t kProfileBytes = 96u << 20;
const wchar_t kOutput[] = L"D:\\zelk-path-work\\out-of-memory.out";
const wchar_t kErrors[] = L"D:\\zelk-path-work\\out-of-memory.err";

using ZelkPathOutOfMemoryTest = InstallerTest;

TEST_F(ZelkPathOutOfMemoryTest, InstallationThatRunsOutOfMemoryStopsWithOneLineAndThePause) {
  CreateDirectoryW(ProfileFolder().c_str(), nullptr);
  const std::string profile(kProfileBytes, '#');
  WriteFileBytes(ProfileFile(), profile);
  const int code = RunWithDataLimit(std::wstring(kBaseDir) + L"\\zelk-path.exe", "", kDataLimitKb,
                                    kOutput, kErrors, kWorkDir);
  const std::string output = ReadFileBytes(kOutput);
  EXPECT_EQ(code, 1);
  // The Path step before it stands.
  EXPECT_EQ(output, Crlf("\n=== Zelk-Path 安装 ===\n\n已将 zelk 添加到用户 PATH: " +
                         ToUtf8(kBaseDir) + "\n" + kOutOfMemoryLine) +
                        kClosingPrompt);
  EXPECT_TRUE(ReadUserPathValue().exists);
  EXPECT_EQ(ReadFileBytes(kErrors), "");
  EXPECT_TRUE(ReadFileBytes(ProfileFile()) == profile) << "the profile changed";
}

}  // namespace
