// The files the manager keeps in the base directory.
#pragma once

#include "base_dir.h"

inline constexpr wchar_t kMapFile[] = ZELK_BASE_DIR_W L"\\exe-map.json";
inline constexpr wchar_t kDataSourceFile[] = ZELK_BASE_DIR_W L"\\zelk_data.cpp";
inline constexpr wchar_t kLauncherFile[] = ZELK_BASE_DIR_W L"\\zelk.exe";
// What zelk.exe was built from; see launcher_record.h.
inline constexpr wchar_t kLauncherRecordFile[] = ZELK_BASE_DIR_W L"\\zelk_build.txt";
