#include "launcher_repair.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "launcher_record.h"
#include "test_files.h"

namespace {

// Every state of zelk.exe and its record against the map's data source: a
// verdict of in step or out of step only where the record names this very
// image; no record, an unreadable one or one of another image leave it
// unknown; a folder of its name is no launcher at all.
TEST(LauncherRepairTest, VerdictComesFromTheRecordOfThisImageOnly) {
  const std::string image = ThisProgramsImage();
  ASSERT_GT(image.size(), 4096u);
  const std::string table = "const ExeEntry g_exeMap[] = {\r\n};\r\n";
  const std::string other = table + "// another\r\n";
  const std::string imageStamp = FileStamp(image);
  const std::string mapStamp = FileStamp("{\n}");
  const std::string record = LauncherRecordText(imageStamp, FileStamp(table), mapStamp);
  const std::string oldRecord = LauncherRecordText(imageStamp, FileStamp(table), "");
  const DWORD file = FILE_ATTRIBUTE_ARCHIVE;
  const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
  struct Case {
    const char* what;
    LauncherReading reading;
    bool mapEmpty;
    LauncherVerdict verdict;
  };
  using V = LauncherVerdict;
  const Case cases[] = {
      {"the record of this image and table", {file, 0, image, 0, record}, false, V::kInStep},
      {"a record as earlier releases wrote it", {file, 0, image, 0, oldRecord}, false, V::kInStep},
      {"no launcher, no entries", {INVALID_FILE_ATTRIBUTES, 2, "", 2, ""}, true, V::kInStep},
      {"built from another table",
       {file, 0, image, 0, LauncherRecordText(imageStamp, FileStamp(other), mapStamp)},
       false,
       V::kOutOfStep},
      {"no launcher for the entries",
       {INVALID_FILE_ATTRIBUTES, 2, "", 0, record},
       false,
       V::kOutOfStep},
      {"half a launcher", {file, 0, image.substr(0, 4096), 0, record}, false, V::kOutOfStep},
      {"no record", {file, 0, image, ERROR_FILE_NOT_FOUND, ""}, false, V::kUnknown},
      {"a record that cannot be read",
       {file, 0, image, ERROR_ACCESS_DENIED, ""},
       false,
       V::kUnknown},
      {"a record of another image",
       {file, 0, image, 0, LauncherRecordText(FileStamp(image + "x"), FileStamp(table), mapStamp)},
       false,
       V::kUnknown},
      {"a record cut short",
       {file, 0, image, 0, record.substr(0, record.find('\n'))},
       false,
       V::kUnknown},
      {"an empty record", {file, 0, image, 0, ""}, true, V::kUnknown},
      {"a launcher that cannot be read",
       {file, ERROR_SHARING_VIOLATION, "", 0, record},
       false,
       V::kUnknown},
      {"a folder named zelk.exe",
       {folder, ERROR_ACCESS_DENIED, "", 0, record},
       false,
       V::kNotAFile},
      {"a folder named zelk.exe, no entries",
       {folder, ERROR_ACCESS_DENIED, "", 2, ""},
       true,
       V::kNotAFile},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(JudgeLauncher(c.reading, table, c.mapEmpty)),
              static_cast<int>(c.verdict))
        << c.what;
  }
}

}  // namespace
