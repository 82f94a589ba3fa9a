#include "install_flow.h"

#include "uninstall_flow.h"

#include <gtest/gtest.h>

namespace {

TEST(ChooseClosingTest, FailureWithoutChangeIsNeverCalledInstalled) {
  struct Case {
    PathResult path;
    ProfileResult profile;
    ClosingText closing;
  };
  const Case cases[] = {
      {PathResult::kAdded, ProfileResult::kWritten, ClosingText::kCompleted},
      {PathResult::kAdded, ProfileResult::kFailed, ClosingText::kCompleted},
      {PathResult::kAdded, ProfileResult::kNotCreated, ClosingText::kCompleted},
      {PathResult::kFailed, ProfileResult::kWritten, ClosingText::kCompleted},
      {PathResult::kUnchanged, ProfileResult::kUnchanged, ClosingText::kAlreadyInstalled},
      // The registry not opened, which the sandbox cannot bring about.
      {PathResult::kFailed, ProfileResult::kUnchanged, ClosingText::kIncomplete},
      {PathResult::kUnchanged, ProfileResult::kFailed, ClosingText::kIncomplete},
      {PathResult::kUnchanged, ProfileResult::kNotWritten, ClosingText::kIncomplete},
      {PathResult::kFailed, ProfileResult::kNotCreated, ClosingText::kIncomplete},
      {PathResult::kUnchanged, ProfileResult::kNotCreated, ClosingText::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(ChooseClosing(c.path, c.profile)), static_cast<int>(c.closing))
        << static_cast<int>(c.path) << " " << static_cast<int>(c.profile);
  }
}

TEST(ChooseRemovalClosingTest, AFailedStepIsNeverCalledRemoved) {
  const RemovalResult kRemoved = RemovalResult::kRemoved;
  const RemovalResult kAbsent = RemovalResult::kAbsent;
  const RemovalResult kFailed = RemovalResult::kFailed;
  struct Case {
    RemovalResult path;
    RemovalResult profile;
    RemovalClosing closing;
  };
  const Case cases[] = {
      {kRemoved, kRemoved, RemovalClosing::kRemoved},
      {kRemoved, kAbsent, RemovalClosing::kRemoved},
      {kAbsent, kRemoved, RemovalClosing::kRemoved},
      {kAbsent, kAbsent, RemovalClosing::kNothing},
      {kRemoved, kFailed, RemovalClosing::kIncomplete},
      {kFailed, kRemoved, RemovalClosing::kIncomplete},
      {kFailed, kAbsent, RemovalClosing::kIncomplete},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(ChooseRemovalClosing(c.path, c.profile)),
              static_cast<int>(c.closing))
        << static_cast<int>(c.path) << " " << static_cast<int>(c.profile);
  }
}

}  // namespace
