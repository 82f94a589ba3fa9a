// The environment broadcast as a running program sees it: a hidden top-level
// window of the test, in the same session as zelk-path, collects every
// WM_SETTINGCHANGE that arrives while zelk-path runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_dir.h"
#include "e2e_support.h"
#include "zelk_path_test_support.h"

namespace {

std::vector<std::wstring> g_settingChanges;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) {
    const wchar_t* area = reinterpret_cast<const wchar_t*>(lParam);
    g_settingChanges.push_back(area ? area : L"(none)");
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateListener() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = ListenerProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ZelkBroadcastListener";
  RegisterClassW(&windowClass);
  // Not shown, and a real top-level window: message-only windows get no broadcasts.
  return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                         nullptr, nullptr, windowClass.hInstance, nullptr);
}

// Runs zelk-path and answers the window's messages until it ends, as any
// program with a message loop would.
int RunPumping(const std::wstring& arguments, std::string& output) {
  RunningProgram program = StartProgram(InBaseDir(L"zelk-path.exe") + arguments, "\n");
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (program.process && GetTickCount64() < deadline) {
    const DWORD woken =
        MsgWaitForMultipleObjects(1, &program.process, FALSE, 1000, QS_ALLINPUT | QS_SENDMESSAGE);
    if (woken == WAIT_OBJECT_0) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return FinishProgram(program, output);
}

size_t EnvironmentChanges() {
  size_t count = 0;
  for (const std::wstring& area : g_settingChanges) count += area == L"Environment" ? 1 : 0;
  return count;
}

using BroadcastTest = InstallerTest;

TEST_F(BroadcastTest, ChangedPathReachesRunningWindows) {
  HWND listener = CreateListener();
  ASSERT_NE(listener, nullptr) << "no window: the sandbox needs its X display, error "
                               << GetLastError();
  ASSERT_FALSE(IsWindowVisible(listener));

  g_settingChanges.clear();
  std::string output;
  EXPECT_EQ(RunPumping(L"", output), 0);
  ASSERT_TRUE(ReadUserPathValue().exists);
  EXPECT_EQ(EnvironmentChanges(), 1u);

  // Nothing changed, nothing sent.
  g_settingChanges.clear();
  const std::wstring inherited = std::wstring(kMachinePath) + L";" + kBaseDir;
  SetInheritedPath(inherited.c_str());
  EXPECT_EQ(RunPumping(L"", output), 0);
  EXPECT_EQ(EnvironmentChanges(), 0u);

  DestroyWindow(listener);
}

}  // namespace
