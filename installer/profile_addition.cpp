#include "profile_addition.h"

#include <windows.h>

#include <cstdio>

#include "profile_definitions.h"
#include "profile_encoding.h"
#include "profile_file.h"
#include "profile_lines.h"
#include "utf8.h"
#include "whole_file.h"

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// Our own function line of earlier installs, in either form, without its
// line break.
bool HoldsFunctionLine(const std::wstring& text, const std::wstring& name) {
  for (bool ascii : {false, true}) {
    const std::wstring line = ProfileFunctionLine(name, ascii);
    if (text.find(line.substr(0, line.size() - 2)) != std::wstring::npos) return true;
  }
  return false;
}

// A function of the user's own is left in charge; ours of earlier installs
// gets the alias, which outranks it. `utf8Text` is a profile without
// byte-order mark read as UTF-8, as the first installs wrote into it.
std::wstring MissingLines(const std::wstring& text, const std::wstring& utf8Text, bool ascii) {
  std::wstring lines;
  for (const wchar_t* name : {L"zelk", L"zelk-plus"}) {
    if (DefinesAlias(text, name)) continue;
    if (DefinesFunction(text, name) && !HoldsFunctionLine(text, name) &&
        !HoldsFunctionLine(utf8Text, name)) {
      continue;
    }
    lines += ProfileAliasLine(name, ascii);
  }
  return lines;
}

// The line and result for a profile that could not be opened to be
// appended to: what a read alone tells, as the lines cannot go in.
ProfileResult ReportUnopened(const std::wstring& path, bool scriptsBlocked, DWORD error) {
  std::string existing;
  unsigned long readError = ERROR_SUCCESS;
  const ReadResult read = ReadProfileFile(path, existing, readError);
  if (read == ReadResult::kMissing && scriptsBlocked) {
    printf("PowerShell 不允许运行脚本，因此未创建 profile。\n");
    return ProfileResult::kNotCreated;
  }
  std::string addition;
  if (read == ReadResult::kUnreadable ||
      (read == ReadResult::kRead && !ProfileAddition(existing, GetACP(), addition))) {
    printf("无法读取 PowerShell profile。\n");
    return ProfileResult::kFailed;
  }
  if (read == ReadResult::kRead && addition.empty()) {
    printf("PowerShell profile 已包含 zelk 函数。\n");
    return ProfileResult::kUnchanged;
  }
  printf("%s", ProfileWriteFailure(read == ReadResult::kRead, error, ThisProgramPath()).c_str());
  return ProfileResult::kNotWritten;
}

}  // namespace

bool ProfileAddition(const std::string& existing, unsigned ansiCodePage, std::string& addition) {
  addition.clear();
  const std::wstring text = DecodeProfile(existing, ansiCodePage);
  const ByteOrderMark& mark = ByteOrderMarkOf(existing);
  const std::wstring utf8Text = mark.encoding == Encoding::kAnsi
                                    ? DecodeCodePage(CP_UTF8, existing.data(), existing.size())
                                    : text;
  const std::wstring lines = MissingLines(text, utf8Text, false);
  if (lines.empty()) return true;
  if (existing.empty()) {
    addition = kUtf8Bom + ToUtf8(lines);
    return true;
  }
  bool lineBreak = !text.empty() && text.back() != L'\n';
  std::string completion;
  if ((existing.size() - mark.size) % mark.unit != 0) {
    wchar_t completed = 0;
    if (!CompleteLastUnit(existing, mark, completion, completed)) return false;
    lineBreak = completed != L'\n';
  }
  const std::wstring breakBefore = lineBreak ? L"\r\n" : L"";
  switch (mark.encoding) {
    case Encoding::kUtf8:
      addition = ToUtf8(breakBefore + lines);
      return true;
    case Encoding::kAnsi:
      if (!EncodeExactly(breakBefore + lines, ansiCodePage, addition)) {
        addition = ToUtf8(breakBefore + MissingLines(text, utf8Text, true));
      }
      return true;
    default:
      addition = completion + EncodeUnits(breakBefore + lines, mark);
      return true;
  }
}

ProfileResult AddProfileAliases(bool scriptsBlocked) {
  std::wstring path;
  if (!GetProfilePath(path)) {
    printf("无法获取文档路径。\n");
    return ProfileResult::kFailed;
  }
  return AddAliasesToProfile(path, scriptsBlocked);
}

ProfileResult AddAliasesToProfile(const std::wstring& path, bool scriptsBlocked) {
  // Usually there already; any other failure shows when the file is opened.
  if (!scriptsBlocked) CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  unsigned long error = ERROR_SUCCESS;
  HANDLE file = OpenProfileForAppend(path, scriptsBlocked ? OPEN_EXISTING : OPEN_ALWAYS, error);
  if (file == INVALID_HANDLE_VALUE) return ReportUnopened(path, scriptsBlocked, error);
  const bool created = !scriptsBlocked && GetLastError() != ERROR_ALREADY_EXISTS;
  std::string existing;
  std::string addition;
  if (ReadToEnd(file, existing) != 0 || !ProfileAddition(existing, GetACP(), addition)) {
    CloseHandle(file);
    printf("无法读取 PowerShell profile。\n");
    return ProfileResult::kFailed;
  }
  if (addition.empty()) {
    CloseHandle(file);
    printf("PowerShell profile 已包含 zelk 函数。\n");
    return ProfileResult::kUnchanged;
  }
  if (!AppendToProfileAndClose(file, path, existing.size(), addition, created, error)) {
    printf("%s", ProfileWriteFailure(!created, error, ThisProgramPath()).c_str());
    return ProfileResult::kNotWritten;
  }
  printf("已创建 PowerShell profile: %s\n", ToUtf8(path).c_str());
  return ProfileResult::kWritten;
}
