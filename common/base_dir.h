// The fixed base directory shared by both programs: the manager keeps its map,
// the launcher sources and the launcher there; the installer points the
// profile functions into it and puts it on the user's Path by default.
#pragma once

#include "fixed_values.h"

inline constexpr wchar_t kBaseDir[] = ZELK_BASE_DIR_W;
