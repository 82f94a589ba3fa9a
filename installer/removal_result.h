// What one step of `zelk-path --uninstall` did.
#pragma once

enum class RemovalResult {
  kRemoved,  // zelk's part taken out
  kAbsent,   // nothing of zelk's there
  kFailed,   // left as it was: see the step's line
};
