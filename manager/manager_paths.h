// The files the manager keeps in the base directory.
#pragma once

#include "base_dir.h"

inline constexpr wchar_t kMapFile[] = ZELK_BASE_DIR_W L"\\exe-map.json";
inline constexpr wchar_t kDataSourceFile[] = ZELK_BASE_DIR_W L"\\zelk_data.cpp";
