#include <gtest/gtest.h>

#include <string>

#include "progress.h"

namespace {

const std::string kBlue = "\x1b[38;5;33m";
const std::string kGrey = "\x1b[38;5;240m";

// The line as its parts are counted: percent text, filled, half and empty cells.
std::string Expected(const std::string& percent, int filled, int half, int empty,
                     const std::string& tail) {
  std::string line = "\r  " + percent + "%" + kBlue + "│";
  for (int i = 0; i < filled; ++i) line += kBlue + "█";
  for (int i = 0; i < half; ++i) line += kGrey + "▌";
  for (int i = 0; i < empty; ++i) line += kGrey + " ";
  return line + kBlue + "│\x1b[0m " + tail;
}

TEST(ProgressTest, FourLinesOfThree) {
  EXPECT_EQ(ProgressLine(0, 3, "正在开始..."), Expected("  0", 0, 1, 29, "0/3 正在开始..."));
  EXPECT_EQ(ProgressLine(1, 3, "JSON 已更新"), Expected(" 33", 10, 1, 19, "1/3 JSON 已更新"));
  EXPECT_EQ(ProgressLine(2, 3, "CPP 已生成"), Expected(" 66", 20, 1, 9, "2/3 CPP 已生成"));
  EXPECT_EQ(ProgressLine(3, 3, "zelk.exe 已重编"),
            Expected("100", 30, 0, 0, "3/3 zelk.exe 已重编"));
}

TEST(ProgressTest, ExactBytesOfTheFirstLine) {
  // Spelled out once, so the helper above cannot hide a shared mistake.
  std::string cells = "\x1b[38;5;240m\xE2\x96\x8C";
  for (int i = 0; i < 29; ++i) cells += "\x1b[38;5;240m ";
  EXPECT_EQ(ProgressLine(0, 3, "x"),
            "\r    0%\x1b[38;5;33m\xE2\x94\x82" + cells + "\x1b[38;5;33m\xE2\x94\x82\x1b[0m 0/3 x");
}

// For a console without escape sequences, which would also give each box or
// block character two cells on a Chinese system: ASCII only, one cell each.
TEST(ProgressTest, WithoutEscapesAnAsciiBar) {
  const struct {
    int current;
    const char* label;
    std::string line;
  } cases[] = {
      {0, "x", "\r    0%|-" + std::string(29, ' ') + "| 0/3 x"},
      {1, "JSON 已更新",
       "\r   33%|" + std::string(10, '#') + "-" + std::string(19, ' ') + "| 1/3 JSON 已更新"},
      {2, "CPP 已生成",
       "\r   66%|" + std::string(20, '#') + "-" + std::string(9, ' ') + "| 2/3 CPP 已生成"},
      {3, "zelk.exe 已重编", "\r  100%|" + std::string(30, '#') + "| 3/3 zelk.exe 已重编"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLineWithoutEscapes(c.current, 3, c.label), c.line) << c.current;
  }
}

}  // namespace
