#include "launcher_repair.h"

#include <windows.h>

#include <string>

#include "data_source.h"
#include "launcher_image.h"
#include "launcher_record.h"
#include "manager_paths.h"
#include "program_map.h"
#include "rebuild.h"
#include "rebuild_aside.h"
#include "replace_file.h"
#include "utf8.h"
#include "whole_file.h"

namespace {

bool IsNotAFile(unsigned long attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A launcher was built or meant to be: a map that a user wrote by hand, with
// nothing ever compiled from it, gets no launcher it did not ask for.
bool WasLauncherMeant() {
  for (const wchar_t* file : {kLauncherFile, kLauncherRecordFile, kDataSourceFile}) {
    if (GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) return true;
  }
  return false;
}

// How a rebuild for the map went, if one was needed.
enum class StepRebuild { kNone, kDone, kFailed };

// The line for what the repair did: a half-written launcher deleted, an aside
// copy put back, a rebuild, which says all and why it was done; `reason` is
// the rebuild's RebuildFailureLine.
std::string RepairLine(bool removed, bool restored, LauncherVerdict verdict, StepRebuild rebuild,
                       const std::string& reason) {
  if (verdict == LauncherVerdict::kNotAFile) {
    return "警告: " + ToUtf8(kLauncherFile) +
           " 不是文件，无法在这里生成 zelk.exe；请把它移走或改名。\n";
  }
  // A launcher that nothing says is out of step is not claimed to be.
  const bool unknown = verdict == LauncherVerdict::kUnknown;
  if (rebuild == StepRebuild::kFailed) {
    return (unknown ? "警告: 无法确认 zelk.exe 与已注册的程序一致，重新编译失败。\n"
                    : "警告: zelk.exe 与已注册的程序不一致，重新编译失败。\n") +
           reason;
  }
  if (rebuild == StepRebuild::kDone) {
    return unknown ? "无法确认 zelk.exe 与已注册的程序一致，已重新编译。\n"
                   : "已修复: zelk.exe 与已注册的程序不一致，已重新编译。\n";
  }
  if (removed && restored) return "已修复: 已删除不完整的 zelk.exe，放回了上一版。\n";
  if (restored) return "已修复: zelk.exe 缺失，已放回上一版。\n";
  if (removed) return "已修复: 已删除不完整的 zelk.exe。\n";
  return "";
}

}  // namespace

LauncherReading ReadLauncher() {
  LauncherReading reading;
  reading.attributes = GetFileAttributesW(kLauncherFile);
  reading.imageError = ReadWholeFile(kLauncherFile, reading.image);
  reading.recordError = ReadLauncherRecord(reading.record);
  return reading;
}

LauncherVerdict JudgeLauncher(const LauncherReading& reading, const std::string& table,
                              bool mapEmpty) {
  if (IsNotAFile(reading.attributes)) return LauncherVerdict::kNotAFile;
  if (reading.imageError == ERROR_FILE_NOT_FOUND) {
    return mapEmpty ? LauncherVerdict::kInStep : LauncherVerdict::kOutOfStep;
  }
  if (reading.imageError != 0) return LauncherVerdict::kUnknown;
  // Half a launcher starts nothing.
  if (!IsWholeImage(reading.image)) return LauncherVerdict::kOutOfStep;
  if (reading.recordError != 0) return LauncherVerdict::kUnknown;
  return RecordVerdict(reading.record, FileStamp(reading.image), FileStamp(table));
}

std::string RepairLauncher(const ProgramMap* map) {
  for (const wchar_t* file : {kMapFile, kDataSourceFile, kLauncherRecordFile}) {
    RemoveStaleTemporaries(file);
  }
  const bool removed = RemoveUnfinishedLauncher();
  bool restored = false;
  const DWORD attributes = GetFileAttributesW(kLauncherFile);
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) {
    const std::wstring aside = AsideCopyToPutBack();
    if (!aside.empty()) {
      PutLauncherBack(aside);
      restored = GetFileAttributesW(kLauncherFile) != INVALID_FILE_ATTRIBUTES;
    }
  }
  // Said in every run, whether or not it would judge the launcher.
  LauncherVerdict verdict =
      IsNotAFile(attributes) ? LauncherVerdict::kNotAFile : LauncherVerdict::kInStep;
  StepRebuild rebuild = StepRebuild::kNone;
  std::string reason;
  if (map && verdict != LauncherVerdict::kNotAFile) {
    // Formatted once: a large map costs its formatting once per run.
    const std::string table = FormatDataSource(*map);
    verdict = JudgeLauncher(ReadLauncher(), table, map->empty());
    if (verdict != LauncherVerdict::kInStep && WasLauncherMeant()) {
      const bool written = WriteDataSourceText(kDataSourceFile, table);
      rebuild = written && RebuildLauncher(reason) ? StepRebuild::kDone : StepRebuild::kFailed;
    }
  }
  return RepairLine(removed, restored, verdict, rebuild, reason) + RecordFailureLine();
}
