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
#include "whole_file.h"

namespace {

// Whether the launcher knows exactly the map's entries: the record says it
// was built from `table`, the data source the map gives, or there is no
// launcher and nothing for one to know.
bool IsLauncherInStep(const ProgramMap& map, const std::string& table) {
  std::string image;
  const unsigned long error = ReadWholeFile(kLauncherFile, image);
  if (error == ERROR_FILE_NOT_FOUND) return map.empty();
  // One that cannot be read now (a scanner's hold) is not rebuilt on a guess.
  if (error != 0) return true;
  return IsWholeImage(image) && IsRecordedBuild(FileStamp(image), FileStamp(table));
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
// copy put back, a rebuild, which says all; `reason` is the rebuild's
// RebuildFailureLine.
std::string RepairLine(bool removed, bool restored, StepRebuild rebuild,
                       const std::string& reason) {
  if (rebuild == StepRebuild::kFailed) {
    return "警告: zelk.exe 与已注册的程序不一致，重新编译失败。\n" + reason;
  }
  if (rebuild == StepRebuild::kDone) return "已修复: zelk.exe 与已注册的程序不一致，已重新编译。\n";
  if (removed && restored) return "已修复: 已删除不完整的 zelk.exe，放回了上一版。\n";
  if (restored) return "已修复: zelk.exe 缺失，已放回上一版。\n";
  if (removed) return "已修复: 已删除不完整的 zelk.exe。\n";
  return "";
}

}  // namespace

std::string RepairLauncher(const ProgramMap* map) {
  for (const wchar_t* file : {kMapFile, kDataSourceFile, kLauncherRecordFile}) {
    RemoveStaleTemporaries(file);
  }
  const bool removed = RemoveUnfinishedLauncher();
  bool restored = false;
  if (GetFileAttributesW(kLauncherFile) == INVALID_FILE_ATTRIBUTES &&
      GetLastError() == ERROR_FILE_NOT_FOUND) {
    const std::wstring aside = AsideCopyToPutBack();
    if (!aside.empty()) {
      PutLauncherBack(aside);
      restored = GetFileAttributesW(kLauncherFile) != INVALID_FILE_ATTRIBUTES;
    }
  }
  StepRebuild rebuild = StepRebuild::kNone;
  std::string reason;
  // Formatted once: a large map costs its formatting once per run.
  const std::string table = map ? FormatDataSource(*map) : std::string();
  if (map && !IsLauncherInStep(*map, table) && WasLauncherMeant()) {
    const bool written = WriteDataSourceText(kDataSourceFile, table);
    rebuild = written && RebuildLauncher(reason) ? StepRebuild::kDone : StepRebuild::kFailed;
  }
  return RepairLine(removed, restored, rebuild, reason);
}
