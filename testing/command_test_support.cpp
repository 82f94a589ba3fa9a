#include "command_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base_dir.h"
#include "e2e_support.h"
#include "fixed_values.h"
#include "progress.h"
#include "utf8.h"

namespace {

const wchar_t kCmd[] = L"C:\\windows\\system32\\cmd.exe";
const wchar_t kHiddenCmd[] = L"C:\\windows\\system32\\cmd.exe.hidden";
const wchar_t kHiddenCompiler[] = ZELK_GXX_W L".hidden";

std::wstring CompilerLogPath() {
  std::wstring path = ZELK_GXX_W;
  return path.substr(0, path.find_last_of(L'\\')) + L"\\g++.log";
}

}  // namespace

void ResetCommandTest() {
  RestoreCompiler();
  ResetBaseDir();
  ClearFolder(kProgramDir);
  std::filesystem::create_directories(std::filesystem::path(kProgramDir));
  ClearCompilerLog();
}

std::string CompilerLog() { return ReadFileBytes(CompilerLogPath()); }

void ClearCompilerLog() { DeleteFileW(CompilerLogPath().c_str()); }

std::string ExpectedCompilerCall() {
  return "cwd=" + ToUtf8(kBaseDir) + "|TMP=" + ToUtf8(ZELK_COMPILER_TMP_W) +
         "|TEMP=" + ToUtf8(ZELK_COMPILER_TMP_W) +
         "|args=-o zelk.exe zelk_main.cpp zelk_data.cpp -static -municode -mconsole -O2 -s\n";
}

void HideCmd() { ASSERT_TRUE(MoveFileW(kCmd, kHiddenCmd)) << "cannot hide cmd.exe"; }

void RestoreCmd() {
  if (FileExists(kHiddenCmd)) MoveFileW(kHiddenCmd, kCmd);
  ASSERT_TRUE(FileExists(kCmd)) << "cmd.exe is missing from the sandbox";
}

void HideCompiler() { ASSERT_TRUE(MoveFileW(ZELK_GXX_W, kHiddenCompiler)) << "cannot hide g++"; }

void RestoreCompiler() {
  if (FileExists(kHiddenCompiler)) MoveFileW(kHiddenCompiler, ZELK_GXX_W);
  ASSERT_TRUE(FileExists(ZELK_GXX_W)) << "g++ is missing from the sandbox";
}

HANDLE HoldOpen(const std::wstring& path, DWORD shareMode) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot hold " << ToUtf8(path);
  return file;
}

void MakeProgram(const std::wstring& path) {
  const std::wstring source = std::wstring(kBaseDir) + L"\\zelk-plus.exe";
  ASSERT_TRUE(CopyFileW(source.c_str(), path.c_str(), FALSE)) << ToUtf8(path);
}

std::string OldLauncherImage() {
  return ReadFileBytes(std::wstring(kStageDir) + L"\\zelk-plus.exe");
}

std::string Bar(int current, const char* label) { return ProgressLine(current, 3, label); }

int RunZelkPlus(const std::wstring& arguments, std::string& output) {
  return RunProgram(InBaseDir(L"zelk-plus.exe") + L" " + arguments, "\n", output);
}

std::string Added(const std::string& name, const std::wstring& path) {
  return Crlf("添加: " + name + "\n  -> " + ToUtf8(path) + "\n\n");
}

std::string BarsUpToCompile() {
  return Bar(0, "正在开始...") + Bar(1, "JSON 已更新") + Bar(2, "CPP 已生成") +
         Bar(2, "正在编译 zelk.exe ...");
}

std::string Ready(const std::string& name) {
  return Crlf("\n现在可以用 zelk " + name + " 启动!\n") + kClosingPrompt;
}

std::string CompileWarning(const std::string& reason) {
  return Crlf("\n警告: zelk.exe 编译失败，请手动执行。\n" + reason +
              "命令: g++ -o zelk.exe zelk_main.cpp zelk_data.cpp -static -municode -mconsole -O2 "
              "-s\n"
              "在文件夹 " +
              ToUtf8(kBaseDir) + " 中执行，g++ 为 " + ToUtf8(ZELK_GXX_W) + "\n");
}

std::string AddedNotRebuilt(const std::string& name) {
  return Crlf("\n" + name +
              " 已注册，但 zelk.exe 没有重新编译: 解决上面的问题后运行 zelk-plus --rebuild，"
              "即可用 zelk " +
              name + " 启动。\n") +
         kClosingPrompt;
}

std::string RemovedNotRebuilt(const std::string& target, const std::string& reason) {
  return Crlf("\n警告: zelk.exe 重新编译失败。\n" + reason + "\n" + target +
              " 已移除，但 zelk.exe 没有重新编译，还不知道这次移除: 解决上面的问题后运行 "
              "zelk-plus --rebuild。\n") +
         kClosingPrompt;
}

std::string NoCompilerLine() {
  return "找不到 g++: " + ToUtf8(ZELK_GXX_W) +
         "，安装方法见 README.md 的“Windows 上的常见问题”。\n";
}

std::wstring CompileLogFile() { return std::wstring(kBaseDir) + L"\\zelk_compile.log"; }

std::string CompileLogLines(const std::vector<std::string>& lines) {
  std::string text = "编译器的输出在 " + ToUtf8(CompileLogFile()) + "，最后几行:\n";
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

std::string CompletedAdd(const std::string& name, const std::wstring& path) {
  return Added(name, path) + BarsUpToCompile() + Bar(3, "zelk.exe 已重编") + Crlf("\n") +
         Ready(name);
}

std::string CompletedRemove(const std::string& target) {
  return Bar(3, "正在移除...") + Bar(2, "JSON 已更新") + Bar(1, "CPP 已更新") +
         Bar(0, "zelk.exe 已重编") + Crlf("\n\n已移除: " + target + "\n") + kClosingPrompt;
}

std::string ManagerList(const ProgramMap& map) {
  std::string text = "\n已注册 " + std::to_string(map.size()) + " 个程序:\n\n";
  for (const ProgramEntry& entry : map) {
    text += "  " + ToUtf8(entry.name) + "\n    -> " + ToUtf8(entry.path) + "\n";
  }
  return Crlf(text) + kClosingPrompt;
}
