#include <cstdio>
#include <string>

#include "rebuild.h"

namespace {

const int kBarCells = 30;
const char kBlue[] = "\x1b[38;5;33m";
const char kGrey[] = "\x1b[38;5;240m";

}  // namespace

std::string ProgressLine(int current, int total, const char* label) {
  const int filled = current * kBarCells / total;
  const int percent = current * 100 / total;
  char head[32];
  snprintf(head, sizeof(head), "\r  %3d%%", percent);
  std::string line = head;
  line += kBlue;
  line += "│";
  for (int i = 0; i < kBarCells; ++i) {
    if (i < filled) {
      line += kBlue;
      line += "█";
    } else if (i == filled && current < total) {
      line += kGrey;
      line += "▌";
    } else {
      line += kGrey;
      line += " ";
    }
  }
  line += kBlue;
  line += "│\x1b[0m ";
  line += std::to_string(current) + "/" + std::to_string(total) + " " + label;
  return line;
}

void ShowProgress(int current, int total, const char* label) {
  const std::string line = ProgressLine(current, total, label);
  fwrite(line.data(), 1, line.size(), stdout);
  fflush(stdout);
}
