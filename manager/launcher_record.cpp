#include "launcher_record.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "base_dir.h"
#include "data_source.h"
#include "launcher_image.h"
#include "manager_paths.h"
#include "program_map.h"
#include "replace_file.h"
#include "utf8.h"
#include "whole_file.h"

namespace {

const char kImageKey[] = "zelk.exe ";
const char kTableKey[] = "zelk_data.cpp ";
const char kMapKey[] = "exe-map.json ";

// The first failed write of this run, told once.
unsigned long g_recordError = 0;
bool g_recordErrorTold = false;

// The map file's stamp when the map it holds gives exactly `table`; "" when
// it does not (a data source written from something else) or cannot be
// read. No map file and an empty one are the empty map.
std::string MapStampFor(const std::string& table) {
  std::string bytes;
  const unsigned long error = ReadWholeFile(kMapFile, bytes);
  if (error != 0 && error != ERROR_FILE_NOT_FOUND) return "";
  ProgramMap map;
  if (!bytes.empty() && !ParseProgramMap(bytes, map)) return "";
  return FormatDataSource(map) == table ? FileStamp(bytes) : "";
}

bool HasLine(const std::string& text, size_t at, const std::string& line) {
  return text.compare(at, line.size(), line) == 0;
}

}  // namespace

std::string FileStamp(const std::string& bytes) {
  char digest[32];
  snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(BytesDigest(bytes)));
  return std::to_string(bytes.size()) + " " + digest;
}

std::string LauncherRecordText(const std::string& imageStamp, const std::string& tableStamp,
                               const std::string& mapStamp) {
  std::string text = kImageKey + imageStamp + "\n" + kTableKey + tableStamp + "\n";
  if (!mapStamp.empty()) text += kMapKey + mapStamp + "\n";
  return text;
}

bool WriteLauncherRecord(const std::string& imageStamp, const std::string& table) {
  const std::string text = LauncherRecordText(imageStamp, FileStamp(table), MapStampFor(table));
  if (WriteFileReplacing(kLauncherRecordFile, text)) return true;
  if (g_recordError == 0) g_recordError = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
  return false;
}

std::string RecordFailureLine() {
  if (g_recordError == 0 || g_recordErrorTold) return "";
  g_recordErrorTold = true;
  char error[32];
  snprintf(error, sizeof(error), "%lu", g_recordError);
  return "警告: 无法写入 " + ToUtf8(kLauncherRecordFile) + " (错误: " + error +
         ")，之后的运行无法确认 zelk.exe 与已注册的程序一致，会再次重新编译。\n";
}

LauncherVerdict RecordVerdict(const std::string& record, const std::string& imageStamp,
                              const std::string& tableStamp) {
  const std::string image = kImageKey + imageStamp + "\n";
  if (!HasLine(record, 0, image)) return LauncherVerdict::kUnknown;
  const std::string table = kTableKey + tableStamp + "\n";
  if (HasLine(record, image.size(), table)) return LauncherVerdict::kInStep;
  // Of this image, but built from another data source.
  if (HasLine(record, image.size(), kTableKey)) return LauncherVerdict::kOutOfStep;
  return LauncherVerdict::kUnknown;
}

unsigned long ReadLauncherRecord(std::string& record) {
  return ReadWholeFile(kLauncherRecordFile, record);
}

bool IsRecordedImage(const std::string& imageStamp) {
  std::string record;
  return ReadLauncherRecord(record) == 0 && HasLine(record, 0, kImageKey + imageStamp + "\n");
}
