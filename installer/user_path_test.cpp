#include "user_path.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utf8.h"

namespace {

TEST(ExtendedPathValueTest, AppendsOnceAfterOneSeparator) {
  struct Case {
    const wchar_t* stored;
    const wchar_t* directory;
    bool expands;
    const wchar_t* expected;
  };
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"D:\\x");
  // An unquoted D:\a;b in the stored value reads as the two entries D:\a and b, so the last case
  // still appends the quoted form.
  const Case cases[] = {
      {L"", L"D:\\x", true, L"D:\\x"},
      {L"C:\\a", L"D:\\x", true, L"C:\\a;D:\\x"},
      {L"C:\\a;", L"D:\\x", true, L"C:\\a;D:\\x"},
      {L"%USERPROFILE%\\bin", L"D:\\x", true, L"%USERPROFILE%\\bin;D:\\x"},
      {L"D:\\x-old", L"D:\\x", true, L"D:\\x-old;D:\\x"},
      {L"C:\\a;d:\\X\\;C:\\b", L"D:\\x", true, L"C:\\a;d:\\X\\;C:\\b"},
      {L"D:\\x", L"D:\\x", true, L"D:\\x"},
      {L"%ZELK_TEST_DIR%", L"D:\\x", true, L"%ZELK_TEST_DIR%"},
      {L"%ZELK_TEST_DIR%", L"D:\\x", false, L"%ZELK_TEST_DIR%;D:\\x"},
      {L"C:\\a", L"D:\\a;b", true, L"C:\\a;\"D:\\a;b\""},
      {L"C:\\a;\"D:\\a;b\"", L"D:\\a;b", true, L"C:\\a;\"D:\\a;b\""},
      {L"C:\\a;D:\\a;b", L"D:\\a;b", true, L"C:\\a;D:\\a;b;\"D:\\a;b\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(ExtendedPathValue(c.stored, c.directory, c.expands)), ToUtf8(c.expected))
        << ToUtf8(c.stored) << (c.expands ? " expanded" : " as it stands");
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

TEST(ReducedPathValueTest, TakesOutEveryEntryNamingTheDirectoryAndNothingElse) {
  struct Case {
    const wchar_t* stored;
    bool expands;
    const wchar_t* expected;
  };
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"D:\\x");
  const Case cases[] = {
      {L"D:\\x", true, L""},
      {L"C:\\a;D:\\x", true, L"C:\\a"},
      {L"D:\\x;C:\\a", true, L"C:\\a"},
      {L"C:\\a;D:\\x;C:\\b", true, L"C:\\a;C:\\b"},
      {L"D:\\x;C:\\a;D:\\x", true, L"C:\\a"},
      {L"C:\\a;d:\\X\\;C:\\B", true, L"C:\\a;C:\\B"},
      {L"C:\\a;\"D:\\x\";C:\\b", true, L"C:\\a;C:\\b"},
      {L";C:\\a;;D:\\x;", true, L";C:\\a;;"},
      {L"%ZELK_TEST_DIR%;%USERPROFILE%\\bin", true, L"%USERPROFILE%\\bin"},
      // Windows takes a REG_SZ value as it stands, so this names no folder.
      {L"%ZELK_TEST_DIR%;D:\\x", false, L"%ZELK_TEST_DIR%"},
      {L"D:\\x-old;D:\\x\\bin;C:\\a", true, L"D:\\x-old;D:\\x\\bin;C:\\a"},
      {L"C:\\a;\"C:\\b;c\";D:\\x", true, L"C:\\a;\"C:\\b;c\""},
      {L"", true, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(ReducedPathValue(c.stored, L"D:\\x", c.expands)), ToUtf8(c.expected))
        << ToUtf8(c.stored) << (c.expands ? " expanded" : " as it stands");
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

TEST(DefinedReferenceTest, FirstReferenceToASetVariable) {
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"C:\\windows");
  struct Case {
    const wchar_t* directory;
    const wchar_t* reference;
  };
  // The closing % of an unset name may open the next one: in 50%-%ZELK_TEST_DIR% the name "-" is
  // tried first, then ZELK_TEST_DIR.
  const Case cases[] = {
      {L"D:\\plain", L""},
      {L"D:\\100%", L""},
      {L"D:\\%%", L""},
      {L"D:\\x%ZELK_TEST_DIR%y", L"%ZELK_TEST_DIR%"},
      {L"D:\\x%zelk_test_dir%", L"%zelk_test_dir%"},
      {L"D:\\%ZELK_NO_SUCH_VARIABLE%", L""},
      {L"D:\\%ZELK_NO_SUCH_VARIABLE%ZELK_TEST_DIR%", L"%ZELK_TEST_DIR%"},
      {L"D:\\50%-%ZELK_TEST_DIR%", L"%ZELK_TEST_DIR%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(DefinedReference(c.directory)), ToUtf8(c.reference)) << ToUtf8(c.directory);
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

// A key of the test's own in place of HKCU\Environment.
const wchar_t kScratchKey[] = L"Software\\zelk-user-path-test";

void SetPath(HKEY key, const std::wstring& value) {
  RegSetValueExW(key, L"Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

std::wstring GetPath(HKEY key) {
  wchar_t buffer[256] = {};
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  if (RegQueryValueExW(key, L"Path", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    return L"(none)";
  }
  return buffer;
}

// What the other program writes at each of its turns; "" deletes the value.
std::vector<std::wstring> g_otherWrites;
size_t g_otherTurns = 0;

void OtherProgramWrites(HKEY key) {
  if (g_otherTurns >= g_otherWrites.size()) return;
  const std::wstring& value = g_otherWrites[g_otherTurns++];
  if (value.empty()) {
    RegDeleteValueW(key, L"Path");
  } else {
    SetPath(key, value);
  }
}

TEST(StoreExtendedPathTest, ChangeMadeBeforeTheWriteIsKept) {
  struct Case {
    const char* why;
    std::vector<std::wstring> otherWrites;
    StoreResult result;
    const wchar_t* after;
  };
  const std::vector<std::wstring> everyTime = {L"C:\\b", L"C:\\c", L"C:\\b", L"C:\\c",
                                               L"C:\\b", L"C:\\c", L"C:\\b"};
  const Case cases[] = {
      {"nobody else", {}, StoreResult::kWritten, L"C:\\a;D:\\x"},
      {"entry added", {L"C:\\a;C:\\b"}, StoreResult::kWritten, L"C:\\a;C:\\b;D:\\x"},
      {"changed twice", {L"C:\\b", L"C:\\c"}, StoreResult::kWritten, L"C:\\c;D:\\x"},
      {"directory added by the other", {L"C:\\a;D:\\x"}, StoreResult::kWritten, L"C:\\a;D:\\x"},
      {"value deleted", {L""}, StoreResult::kWritten, L"D:\\x"},
      {"changed at every write", everyTime, StoreResult::kChanging, L"C:\\b"},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    SetPath(key, L"C:\\a");
    g_otherWrites = c.otherWrites;
    g_otherTurns = 0;
    std::wstring reference;
    const StoreResult result = StoreExtendedPath(key, L"D:\\x", reference, OtherProgramWrites);
    EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result)) << c.why;
    EXPECT_EQ(ToUtf8(GetPath(key)), ToUtf8(c.after)) << c.why;
    EXPECT_LE(g_otherTurns, 5u) << c.why << ": the tries are bounded";
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, kScratchKey);
  }
}

TEST(StoreReducedPathTest, ChangeMadeBeforeTheWriteIsKept) {
  struct Case {
    const char* why;
    std::vector<std::wstring> otherWrites;
    ReduceResult result;
    const wchar_t* after;
  };
  const std::vector<std::wstring> everyTime = {L"C:\\b;D:\\x", L"C:\\c;D:\\x", L"C:\\b;D:\\x",
                                               L"C:\\c;D:\\x", L"C:\\b;D:\\x"};
  const Case cases[] = {
      {"nobody else", {}, ReduceResult::kWritten, L"C:\\a"},
      {"entry added", {L"C:\\a;D:\\x;C:\\b"}, ReduceResult::kWritten, L"C:\\a;C:\\b"},
      {"directory taken out by the other", {L"C:\\a"}, ReduceResult::kAbsent, L"C:\\a"},
      {"value deleted", {L""}, ReduceResult::kAbsent, L"(none)"},
      {"changed at every write", everyTime, ReduceResult::kChanging, L"C:\\b;D:\\x"},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    SetPath(key, L"C:\\a;D:\\x");
    g_otherWrites = c.otherWrites;
    g_otherTurns = 0;
    LONG error = ERROR_SUCCESS;
    const ReduceResult result = StoreReducedPath(key, L"D:\\x", error, OtherProgramWrites);
    EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result)) << c.why;
    EXPECT_EQ(ToUtf8(GetPath(key)), ToUtf8(c.after)) << c.why;
    EXPECT_LE(g_otherTurns, 5u) << c.why << ": the tries are bounded";
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, kScratchKey);
  }
}

TEST(StoredPathHasTest, ReadsTheValueAsItsTypeSays) {
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"D:\\x");
  const DWORD one = 1;
  struct Case {
    const char* why;
    DWORD type;  // REG_NONE: no value
    std::wstring value;
    bool has;
  };
  const Case cases[] = {
      {"entry", REG_EXPAND_SZ, L"C:\\a;d:\\X\\", true},
      {"reference expanded", REG_EXPAND_SZ, L"%ZELK_TEST_DIR%", true},
      {"REG_SZ as it stands", REG_SZ, L"%ZELK_TEST_DIR%", false},
      {"REG_SZ entry", REG_SZ, L"D:\\x", true},
      {"longer name", REG_EXPAND_SZ, L"D:\\x-old", false},
      {"no value", REG_NONE, L"", false},
      {"not a string", REG_DWORD, L"", false},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (c.type == REG_DWORD) {
      RegSetValueExW(key, L"Path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    } else if (c.type != REG_NONE) {
      RegSetValueExW(key, L"Path", 0, c.type, reinterpret_cast<const BYTE*>(c.value.c_str()),
                     static_cast<DWORD>((c.value.size() + 1) * sizeof(wchar_t)));
    }
    EXPECT_EQ(StoredPathHas(key, L"D:\\x"), c.has) << c.why;
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, kScratchKey);
  }
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", nullptr);
}

}  // namespace
