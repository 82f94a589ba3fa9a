#include "console.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "out_of_memory.h"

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

int g_actionRuns = 0;
void CountRun() { ++g_actionRuns; }

// Wine raises only Ctrl+C for another process: that the action runs for
// Ctrl+Break, a closing window, logoff and shutdown alike, and the default
// handling still goes on after it, is checked on the handler itself.
TEST(ConsoleTest, EveryEventRunsTheActionThenTheDefaultHandling) {
  for (DWORD event :
       {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    g_actionRuns = 0;
    SetConsoleEventAction(CountRun);
    EXPECT_FALSE(HandleConsoleEvent(event)) << event;
    EXPECT_EQ(g_actionRuns, 1) << event;
    SetConsoleEventAction(nullptr);
    EXPECT_FALSE(HandleConsoleEvent(event)) << event;
    EXPECT_EQ(g_actionRuns, 1) << "no action once it is cleared: " << event;
  }
}

void RunOutOfMemory() { throw std::bad_alloc(); }

// An action that runs out of memory on the handler's thread, where nothing
// would catch it and the runtime would abort the process with its own text,
// ends as the programs' top level ends such a run: with the one line, the
// console put back and the default handling.
TEST(ConsoleTest, EventActionOutOfMemoryEndsWithTheOneLine) {
  SetConsoleEventAction(RunOutOfMemory);
  testing::internal::CaptureStdout();
  bool handled = true;
  EXPECT_NO_THROW(handled = HandleConsoleEvent(CTRL_CLOSE_EVENT));
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kOutOfMemoryLine));
  EXPECT_FALSE(handled) << "the default handling must go on";
  SetConsoleEventAction(nullptr);
}

}  // namespace
