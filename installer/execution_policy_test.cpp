/*
 * Tests the policy decision with plain strings, without a registry or an installed PowerShell. One
 * table checks which scope wins and which note follows, and the remaining tests cover the request
 * for another run and the reading of a single Group Policy scope. The expected notes are built
 * here from their own copy of the wording, so a change of text in the program shows up as a
 * failure.
 */
#include "execution_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Note(const std::string& policy) {
  return "注意: PowerShell 执行策略为 " + policy +
         "，profile 不会运行。请执行: Set-ExecutionPolicy -Scope CurrentUser RemoteSigned\n";
}

std::string GroupPolicyNote(const std::string& policy) {
  return "注意: PowerShell 执行策略由组策略设为 " + policy + "，profile 不会运行。请联系管理员。\n";
}

// In most rows the settings disagree or go against the edition's default, so an answer taken from
// the wrong scope would differ.
TEST(ExecutionPolicyNoteTest, FirstScopeThatIsSetDecides) {
  struct Case {
    const char* why;
    std::wstring machinePolicy;
    std::wstring userPolicy;
    std::wstring currentUser;
    std::wstring localMachine;
    bool server;
    std::string note;
  };
  const Case cases[] = {
      {"unset on a client", L"", L"", L"", L"", false, Note("Restricted")},
      {"unset on a server", L"", L"", L"", L"", true, ""},
      {"Restricted", L"", L"", L"Restricted", L"", false, Note("Restricted")},
      {"AllSigned", L"", L"", L"AllSigned", L"", false, Note("AllSigned")},
      {"AllSigned on a server", L"", L"", L"", L"AllSigned", true, Note("AllSigned")},
      {"RemoteSigned", L"", L"", L"RemoteSigned", L"", false, ""},
      {"Unrestricted", L"", L"", L"Unrestricted", L"", false, ""},
      {"Bypass", L"", L"", L"Bypass", L"", false, ""},
      {"any letter case, own spelling shown", L"", L"", L"allsigned", L"", false,
       Note("AllSigned")},
      {"unknown name reads as Restricted", L"", L"", L"Default", L"", true, Note("Restricted")},
      {"CurrentUser over LocalMachine", L"", L"", L"RemoteSigned", L"Restricted", false, ""},
      {"CurrentUser over LocalMachine, blocking", L"", L"", L"AllSigned", L"Bypass", false,
       Note("AllSigned")},
      {"LocalMachine when CurrentUser unset", L"", L"", L"", L"Restricted", true,
       Note("Restricted")},
      {"LocalMachine over the default", L"", L"", L"", L"RemoteSigned", false, ""},
      {"machine Group Policy over all", L"AllSigned", L"RemoteSigned", L"Bypass", L"", false,
       GroupPolicyNote("AllSigned")},
      {"user Group Policy over the settings", L"", L"Restricted", L"RemoteSigned", L"", false,
       GroupPolicyNote("Restricted")},
      {"Group Policy allowing over a blocking setting", L"RemoteSigned", L"", L"Restricted", L"",
       false, ""},
  };
  for (const Case& c : cases) {
    // The last argument is left at its default, false, so no row expects the request for another
    // run.
    EXPECT_EQ(
        ExecutionPolicyNote(c.machinePolicy, c.userPolicy, c.currentUser, c.localMachine, c.server),
        c.note)
        << c.why;
  }
}

TEST(ExecutionPolicyNoteTest, AsksForAnotherRunWhenNoProfileWasMade) {
  const std::string again = "允许运行脚本后，请再次运行 zelk-path。\n";
  // The request follows either kind of note, the ordinary one here and the Group Policy one next.
  EXPECT_EQ(ExecutionPolicyNote(L"", L"", L"", L"", false, true), Note("Restricted") + again);
  EXPECT_EQ(ExecutionPolicyNote(L"", L"AllSigned", L"", L"", false, true),
            GroupPolicyNote("AllSigned") + again);
  EXPECT_EQ(ExecutionPolicyNote(L"", L"", L"RemoteSigned", L"", false, true), "")
      << "nothing to say when scripts run";
}

TEST(GroupPolicySettingTest, EnableScriptsTurnsThePolicyOnOrOff) {
  // A policy name stored without EnableScripts is ignored, even one that would block.
  EXPECT_EQ(GroupPolicySetting(L"", L"AllSigned"), L"") << "not configured";
  EXPECT_EQ(GroupPolicySetting(L"0", L"Unrestricted"), L"Restricted") << "scripts turned off";
  EXPECT_EQ(GroupPolicySetting(L"1", L"AllSigned"), L"AllSigned");
  // The empty result leaves the decision to the next scope.
  EXPECT_EQ(GroupPolicySetting(L"1", L""), L"") << "on without a policy falls through";
  EXPECT_EQ(GroupPolicySetting(L"2", L"Restricted"), L"") << "neither on nor off";
}

}  // namespace
