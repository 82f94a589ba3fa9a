// The files the manager keeps in the base directory.
#pragma once

#include "base_dir.h"

inline constexpr wchar_t kMapFile[] = ZELK_BASE_DIR_W L"\\exe-map.json";
inline constexpr wchar_t kDataSourceFile[] = ZELK_BASE_DIR_W L"\\zelk_data.cpp";
// The run lock (run_lock.h): there only while a run holds it, never left
// behind, and not a temporary file of the run.
inline constexpr wchar_t kRunLockFile[] = ZELK_BASE_DIR_W L"\\zelk-plus.lock";
inline constexpr wchar_t kLauncherFile[] = ZELK_BASE_DIR_W L"\\zelk.exe";
// What zelk.exe was built from; see launcher_record.h.
inline constexpr wchar_t kLauncherRecordFile[] = ZELK_BASE_DIR_W L"\\zelk_build.txt";
// What the compile chain wrote at the last rebuild; see compile_log.h.
inline constexpr wchar_t kCompileLogFile[] = ZELK_BASE_DIR_W L"\\zelk_compile.log";
