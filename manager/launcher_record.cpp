#include "launcher_record.h"

#include <cstdio>
#include <string>

#include "launcher_image.h"
#include "manager_paths.h"
#include "replace_file.h"
#include "whole_file.h"

std::string FileStamp(const std::string& bytes) {
  char digest[32];
  snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(BytesDigest(bytes)));
  return std::to_string(bytes.size()) + " " + digest;
}

std::string LauncherRecordText(const std::string& imageStamp, const std::string& tableStamp) {
  return "zelk.exe " + imageStamp + "\nzelk_data.cpp " + tableStamp + "\n";
}

bool WriteLauncherRecord(const std::string& imageStamp, const std::string& tableStamp) {
  return WriteFileReplacing(kLauncherRecordFile, LauncherRecordText(imageStamp, tableStamp));
}

bool IsRecordedBuild(const std::string& imageStamp, const std::string& tableStamp) {
  std::string record;
  return ReadWholeFile(kLauncherRecordFile, record) == 0 &&
         record == LauncherRecordText(imageStamp, tableStamp);
}

bool IsRecordedImage(const std::string& imageStamp) {
  std::string record;
  const std::string line = "zelk.exe " + imageStamp + "\n";
  return ReadWholeFile(kLauncherRecordFile, record) == 0 &&
         record.compare(0, line.size(), line) == 0;
}
