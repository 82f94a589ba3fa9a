#include <cstdio>
#include <string>

#include "console.h"
#include "progress.h"

namespace {

const int kBarCells = 30;
const char kBlue[] = "\x1b[38;5;33m";
const char kGrey[] = "\x1b[38;5;240m";
const char kReset[] = "\x1b[0m";

// The bar with each colour sequence in its place, or with none at all.
std::string Line(int current, int total, const char* label, bool colour) {
  const char* blue = colour ? kBlue : "";
  const char* grey = colour ? kGrey : "";
  const int filled = current * kBarCells / total;
  const int percent = current * 100 / total;
  char head[32];
  snprintf(head, sizeof(head), "\r  %3d%%", percent);
  std::string line = head;
  line += blue;
  line += "│";
  for (int i = 0; i < kBarCells; ++i) {
    if (i < filled) {
      line += blue;
      line += "█";
    } else if (i == filled && current < total) {
      line += grey;
      line += "▌";
    } else {
      line += grey;
      line += " ";
    }
  }
  line += blue;
  line += "│";
  line += colour ? kReset : "";
  line += " " + std::to_string(current) + "/" + std::to_string(total) + " " + label;
  return line;
}

}  // namespace

std::string ProgressLine(int current, int total, const char* label) {
  return Line(current, total, label, true);
}

std::string ProgressLineWithoutEscapes(int current, int total, const char* label) {
  return Line(current, total, label, false);
}

void ShowProgress(int current, int total, const char* label) {
  const std::string line = OutputShowsEscapesAsText()
                               ? ProgressLineWithoutEscapes(current, total, label)
                               : ProgressLine(current, total, label);
  fwrite(line.data(), 1, line.size(), stdout);
  fflush(stdout);
}
