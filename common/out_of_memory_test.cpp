// What a run that ran out of memory does at its top. Wine keeps no job
// memory limit, so a whole program out of memory is shown by a limit on its
// data (out_of_memory_e2e_test.cpp of manager and installer); the undoing of
// a step under way, which such a limit cannot make fall inside a rebuild, is
// checked here.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "console.h"
#include "out_of_memory.h"

namespace {

int g_undoings = 0;
void Undo() { ++g_undoings; }
void UndoOutOfMemory() {
  ++g_undoings;
  throw std::bad_alloc();
}

TEST(OutOfMemoryTest, StopUndoesTheStepOnceAndSaysWhy) {
  const struct {
    void (*action)();
    int undoings;
  } cases[] = {{nullptr, 0}, {Undo, 1}, {UndoOutOfMemory, 1}};
  for (const auto& c : cases) {
    g_undoings = 0;
    SetConsoleEventAction(c.action);
    testing::internal::CaptureStdout();
    EXPECT_EQ(StopForLackOfMemory(), 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kOutOfMemoryLine));
    EXPECT_EQ(g_undoings, c.undoings);
    // An event afterwards finds nothing left to undo.
    EXPECT_FALSE(HandleConsoleEvent(0));
    EXPECT_EQ(g_undoings, c.undoings);
  }
  SetConsoleEventAction(nullptr);
}

}  // namespace
