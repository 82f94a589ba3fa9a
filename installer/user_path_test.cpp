/*
 * Checks the two string steps that AddToUserPath relies on, without touching the registry.
 * ExtendedPathValue must append a directory just once, and DefinedReference must find the names
 * Windows would expand. Both look at the process environment, so each test sets ZELK_TEST_DIR
 * before its cases and removes it afterwards.
 */
#include "user_path.h"

#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
