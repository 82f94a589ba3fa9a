// Whether Windows PowerShell will run the user's profile, judged from the
// execution policy in the registry the way PowerShell resolves it: Group
// Policy for the machine, then for the user, then the CurrentUser and the
// LocalMachine settings, then the edition's default (Restricted on a client,
// RemoteSigned on a server). The process scope is left out: it belongs to one
// PowerShell session, not to the windows the user opens later.
#pragma once

#include <string>

// One Group Policy scope from its EnableScripts and ExecutionPolicy values as
// text ("" when absent): "Restricted" when scripts are turned off, the
// ExecutionPolicy value when they are turned on, "" when not configured.
std::wstring GroupPolicySetting(const std::wstring& enableScripts,
                                const std::wstring& executionPolicy);

// The line that tells the user the profile will not run and what to do, or ""
// when the effective policy lets it run. Each scope's setting is "" when
// unset; a setting PowerShell does not know counts as Restricted, as there.
// With `noProfileMade` a second line asks for zelk-path to be run again once
// scripts are allowed, as only then does it make the profile.
std::string ExecutionPolicyNote(const std::wstring& machinePolicy, const std::wstring& userPolicy,
                                const std::wstring& currentUser, const std::wstring& localMachine,
                                bool server, bool noProfileMade = false);

// That note for this machine and user; "" when Windows PowerShell is not
// installed.
std::string MachineExecutionPolicyNote(bool noProfileMade);

// Prints that note.
void PrintExecutionPolicyNote();
