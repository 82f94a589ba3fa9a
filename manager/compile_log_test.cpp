// What a failed compile's warning shows of the log: the last lines that hold
// anything, readable on a UTF-8 console whatever wrote them.
#include <gtest/gtest.h>

#include <string>

#include "compile_log.h"

namespace {

TEST(CompileLogTest, LastLinesAsTheConsoleShowsThem) {
  const std::string longLine = std::string(kLogLineBytes - 1, 'x') + "中文";
  struct Case {
    const char* what;
    std::string bytes;
    size_t count;
    std::string shown;
  };
  const Case cases[] = {
      {"empty", "", 10, ""},
      {"only line ends", "\r\n\n", 10, ""},
      {"the last of more", "a\nb\r\nc\n\nd", 2, "  c\n  d\n"},
      {"fewer than asked", "one\r\n", 10, "  one\n"},
      {"UTF-8 as it is", "zelk_main.cpp:1: 错误\n", 10, "  zelk_main.cpp:1: 错误\n"},
      // cmd.exe writes its own messages to a file in the OEM code page.
      {"code page text", "\xC4\xE3\xBA\xC3\r\n", 10, "  你好\n"},
      {"controls",
       "a\x1b[2Jb\tc\x7f\xc2\x9b"
       "d\n",
       10, "  a[2Jb cd\n"},
      // Cut before a character that would pass the bound, not inside it.
      {"long line", longLine + "\n", 10, "  " + std::string(kLogLineBytes - 1, 'x') + "…\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastLogLines(c.bytes, c.count, 936), c.shown) << c.what;
  }
}

}  // namespace
