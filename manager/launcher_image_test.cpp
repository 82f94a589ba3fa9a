#include "launcher_image.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "test_files.h"

namespace {

void Put(std::string& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The least image the judgement reads: DOS header, PE headers and two
// sections, the second ending at the file's end.
std::string SmallImage() {
  std::string bytes(0x600, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Put(bytes, 0x3C, 0x80, 4);
  bytes.replace(0x80, 4, std::string("PE\0\0", 4));
  Put(bytes, 0x84, 0x8664, 2);  // machine
  Put(bytes, 0x86, 2, 2);       // sections
  Put(bytes, 0x94, 240, 2);     // optional header size
  Put(bytes, 0x96, 0x0022, 2);  // executable, large address aware
  Put(bytes, 0x98, 0x20B, 2);   // PE32+
  Put(bytes, 0x98 + 60, 0x200, 4);
  const size_t table = 0x98 + 240;
  Put(bytes, table + 16, 0x200, 4);
  Put(bytes, table + 20, 0x200, 4);
  Put(bytes, table + 40 + 16, 0x200, 4);
  Put(bytes, table + 40 + 20, 0x400, 4);
  return bytes;
}

uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Where the image's sections end; a symbol table may follow them.
size_t SectionsEnd(const std::string& bytes) {
  const size_t file = Get32(bytes, 0x3C) + 4;
  const size_t sections = Get32(bytes, file + 2) & 0xFFFF;
  const size_t table = file + 20 + (Get32(bytes, file + 16) & 0xFFFF);
  size_t end = 0;
  for (size_t i = 0; i < sections; ++i) {
    const size_t section = table + i * 40;
    const size_t raw = Get32(bytes, section + 16);
    if (raw != 0 && Get32(bytes, section + 20) + raw > end) end = Get32(bytes, section + 20) + raw;
  }
  return end;
}

TEST(LauncherImageTest, WholeOnlyWithEveryHeaderAndSectionInTheFile) {
  const std::string small = SmallImage();
  const size_t table = 0x98 + 240;
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  auto with = [&](size_t at, uint64_t value, int size) {
    std::string bytes = small;
    Put(bytes, at, value, size);
    return bytes;
  };
  const Case cases[] = {
      {"whole", small, true},
      {"with data after its sections", small + "trailer", true},
      {"the last section cut short", small.substr(0, small.size() - 1), false},
      {"cut within the section table", small.substr(0, table + 50), false},
      {"cut before the PE signature", small.substr(0, 0x82), false},
      {"a linker's first 4,096 bytes", "MZ" + std::string(4094, '\0'), false},
      {"empty", "", false},
      {"not MZ", with(0, 'X', 1), false},
      {"PE header beyond the end", with(0x3C, 0x10000, 4), false},
      {"no PE signature", with(0x80, 'X', 1), false},
      {"32-bit machine", with(0x84, 0x14C, 2), false},
      {"no sections", with(0x86, 0, 2), false},
      {"a DLL", with(0x96, 0x2022, 2), false},
      {"not executable", with(0x96, 0x0020, 2), false},
      {"PE32, not PE32+", with(0x98, 0x10B, 2), false},
      {"headers larger than the file", with(0x98 + 60, 0x10000, 4), false},
      {"a section beyond the end", with(table + 40 + 20, 0x500, 4), false},
      {"a section of wrapping size", with(table + 40 + 16, 0xFFFFFFFF, 4), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWholeImage(c.bytes), c.whole) << c.what;
}

// The linker's own output, as the test program is: whole, and not whole once
// any part of its sections is missing.
TEST(LauncherImageTest, ALinkedProgramCutAnywhereIsNotWhole) {
  const std::string image = ThisProgramsImage();
  const size_t end = SectionsEnd(image);
  ASSERT_GT(end, 8192u);
  ASSERT_LE(end, image.size());
  EXPECT_TRUE(IsWholeImage(image));
  EXPECT_TRUE(IsWholeImage(image.substr(0, end)));
  for (size_t length : {end - 1, end - 512, end / 2, size_t{4096}}) {
    EXPECT_FALSE(IsWholeImage(image.substr(0, length))) << length;
  }
  // Judged from its headers and its size alone, as zelk.exe is at every run.
  const std::string head = image.substr(0, kImageHeadSize);
  EXPECT_TRUE(IsWholeImage(head, image.size()));
  EXPECT_TRUE(IsWholeImage(head, end));
  EXPECT_FALSE(IsWholeImage(head, end - 1));
}

TEST(LauncherImageTest, DigestTellsBytesApart) {
  EXPECT_EQ(BytesDigest(""), 14695981039346656037ull);
  EXPECT_EQ(BytesDigest("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_NE(BytesDigest("ab"), BytesDigest("ba"));
}

}  // namespace
