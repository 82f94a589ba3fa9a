#include "console.h"

#include <gtest/gtest.h>

namespace {

// A legacy console refuses escape-sequence handling; that it does cannot be
// made to happen under Wine, so the decision is checked on its own here.
TEST(ConsoleTest, EscapesShowAsTextOnlyOnAConsoleThatRefusedThem) {
  struct Case {
    bool outputIsConsole;
    bool escapesAccepted;
    bool asText;
  };
  const Case cases[] = {
      {true, true, false},    // a console that handles them
      {true, false, true},    // the legacy console
      {false, false, false},  // a file or pipe gets the bytes as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapesShowAsText(c.outputIsConsole, c.escapesAccepted), c.asText)
        << c.outputIsConsole << c.escapesAccepted;
  }
}

}  // namespace
