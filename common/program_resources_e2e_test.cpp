// The resources of the programs a user unpacks, read back as Windows reads
// them: the version that Properties -> Details and VersionInfo show, through
// the version API, and the long-path manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "utf8.h"

namespace {

struct Program {
  const wchar_t* file;
  const char* description;
};

const Program kPrograms[] = {
    {L"zelk-plus.exe", "zelk 启动器管理工具"},
    {L"zelk-path.exe", "一键将 zelk 加入系统 PATH"},
};

std::wstring Staged(const wchar_t* file) { return std::wstring(kStageDir) + L"\\" + file; }

// The string `name` of the block for `translation`, or "(none)".
std::string VersionString(const std::vector<char>& info, const wchar_t* translation,
                          const wchar_t* name) {
  const std::wstring query = std::wstring(L"\\StringFileInfo\\") + translation + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value) return "(none)";
  return ToUtf8(static_cast<const wchar_t*>(value));
}

TEST(ProgramResourcesTest, EachProgramCarriesTheProjectsVersion) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(ToUtf8(program.file));
    const std::wstring path = Staged(program.file);
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    ASSERT_EQ(fixedLength, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = (ZELK_VERSION_MAJOR << 16) | ZELK_VERSION_MINOR;
    const DWORD low = static_cast<DWORD>(ZELK_VERSION_PATCH) << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The one language of the strings: Chinese (PRC), in Unicode.
    WORD* translations = nullptr;
    UINT translationsLength = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &translationsLength));
    ASSERT_EQ(translationsLength, 2 * sizeof(WORD));
    EXPECT_EQ(translations[0], 0x0804);
    EXPECT_EQ(translations[1], 1200);

    const std::string name = ToUtf8(program.file);
    struct Field {
      const wchar_t* name;
      std::string value;
    };
    const Field fields[] = {
        {L"ProductName", "zelk"},
        {L"FileDescription", program.description},
        {L"FileVersion", ZELK_VERSION},
        {L"ProductVersion", ZELK_VERSION},
        {L"LegalCopyright", ZELK_COPYRIGHT},
        {L"OriginalFilename", name},
        {L"InternalName", name.substr(0, name.size() - 4)},
    };
    for (const Field& field : fields) {
      EXPECT_EQ(VersionString(info, L"080404b0", field.name), field.value) << ToUtf8(field.name);
    }
  }
}

TEST(ProgramResourcesTest, EachProgramKeepsTheLongPathManifest) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(ToUtf8(program.file));
    HMODULE module = LoadLibraryExW(Staged(program.file).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << GetLastError();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    const std::string manifest(data, SizeofResource(module, found));
    EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos)
        << manifest;
    FreeLibrary(module);
  }
}

}  // namespace
