// Wine reaches long paths in any form, so the sandbox cannot show what
// Windows does with LongPathsEnabled at 0: the choice of form is tested here.
#include "long_path.h"

#include <gtest/gtest.h>

#include <string>

TEST(LongPathTest, PathsOf260OrMoreTakeTheExtendedForm) {
  const std::wstring tail(251, L'a');
  const std::wstring drive = L"D:\\" + tail + L"\\x.exe";   // 260
  const std::wstring shorter = L"D:\\" + tail + L"\\x.ex";  // 259
  const std::wstring unc = L"\\\\server\\share\\" + tail;   // 266
  struct Case {
    std::wstring path;
    std::wstring checked;
  };
  const Case cases[] = {
      {shorter, shorter},
      {drive, L"\\\\?\\" + drive},
      {L"d:\\" + tail + L"\\x.exe", L"\\\\?\\d:\\" + tail + L"\\x.exe"},
      {unc, L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"\\\\?\\" + drive, L"\\\\?\\" + drive},
      {L"\\\\?\\UNC\\server\\share\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      // As the launcher starts it (launcher/zelk_main_test.cpp).
      {L"\\\\.\\" + drive, L"\\\\.\\" + drive},
      // Not full: nothing the prefix could be put before.
      {tail + L"\\xxxxxxxxxx.exe", tail + L"\\xxxxxxxxxx.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(c.path), c.checked) << c.path.size();
  }
  EXPECT_EQ(drive.size(), 260u);
  EXPECT_EQ(shorter.size(), 259u);
}
