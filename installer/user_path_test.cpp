#include "user_path.h"

#include <gtest/gtest.h>

#include "utf8.h"

namespace {

TEST(ExtendedPathValueTest, AppendsOnceAfterOneSeparator) {
  struct Case {
    const wchar_t* stored;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"", L"D:\\x"},
      {L"C:\\a", L"C:\\a;D:\\x"},
      {L"C:\\a;", L"C:\\a;D:\\x"},
      {L"%USERPROFILE%\\bin", L"%USERPROFILE%\\bin;D:\\x"},
      {L"D:\\x-old", L"D:\\x-old;D:\\x"},
      {L"C:\\a;d:\\X\\;C:\\b", L"C:\\a;d:\\X\\;C:\\b"},
      {L"D:\\x", L"D:\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(ExtendedPathValue(c.stored, L"D:\\x")), ToUtf8(c.expected))
        << ToUtf8(c.stored);
  }
}

}  // namespace
