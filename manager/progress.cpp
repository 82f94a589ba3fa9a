#include <cstdio>
#include <string>

#include "console.h"
#include "progress.h"

namespace {

const int kBarCells = 30;
const char kBlue[] = "\x1b[38;5;33m";
const char kGrey[] = "\x1b[38;5;240m";
const char kReset[] = "\x1b[0m";

// How one form of the bar draws its frame and cells.
struct BarStyle {
  const char* blue;
  const char* grey;
  const char* reset;
  const char* frame;
  const char* filled;
  const char* half;
};

// Legacy consoles give box and block characters two cells each on Chinese
// systems, which would wrap every redraw of an 80-column line.
const BarStyle kColourBar = {kBlue, kGrey, kReset, "│", "█", "▌"};
const BarStyle kAsciiBar = {"", "", "", "|", "#", "-"};

std::string Line(int current, int total, const char* label, const BarStyle& style) {
  const int filled = current * kBarCells / total;
  const int percent = current * 100 / total;
  char head[32];
  snprintf(head, sizeof(head), "\r  %3d%%", percent);
  std::string line = head;
  line += style.blue;
  line += style.frame;
  for (int i = 0; i < kBarCells; ++i) {
    if (i < filled) {
      line += style.blue;
      line += style.filled;
    } else if (i == filled && current < total) {
      line += style.grey;
      line += style.half;
    } else {
      line += style.grey;
      line += " ";
    }
  }
  line += style.blue;
  line += style.frame;
  line += style.reset;
  line += " " + std::to_string(current) + "/" + std::to_string(total) + " " + label;
  return line;
}

}  // namespace

std::string ProgressLine(int current, int total, const char* label) {
  return Line(current, total, label, kColourBar);
}

std::string ProgressLineWithoutEscapes(int current, int total, const char* label) {
  return Line(current, total, label, kAsciiBar);
}

void ShowProgress(int current, int total, const char* label) {
  const std::string line = OutputShowsEscapesAsText()
                               ? ProgressLineWithoutEscapes(current, total, label)
                               : ProgressLine(current, total, label);
  fwrite(line.data(), 1, line.size(), stdout);
  fflush(stdout);
}
