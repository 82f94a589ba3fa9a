#include "profile_addition.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "profile_definitions.h"
#include "profile_encoding.h"
#include "profile_file.h"
#include "profile_lines.h"
#include "utf8.h"
#include "whole_file.h"

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

const wchar_t* const kCommands[] = {L"zelk", L"zelk-plus"};

// Whether the function defined at `start` is zelk's line of earlier
// installs, in either form; in a profile without byte-order mark also as
// the first installs wrote it, in UTF-8, which 5.1 reads in the code page.
bool IsEarlierFunctionLine(const std::wstring& text, size_t start, const std::wstring& name,
                           bool ansi, unsigned ansiCodePage) {
  for (bool ascii : {false, true}) {
    std::wstring line = ProfileFunctionLine(name, ascii);
    line.resize(line.size() - 2);
    std::vector<std::wstring> forms = {line};
    if (ansi) {
      const std::string utf8 = ToUtf8(line);
      forms.push_back(DecodeCodePage(ansiCodePage, utf8.data(), utf8.size()));
    }
    for (const std::wstring& form : forms) {
      const size_t end = start + form.size();
      if (text.compare(start, form.size(), form) == 0 &&
          (end == text.size() || text[end] == L'\r' || text[end] == L'\n')) {
        return true;
      }
    }
  }
  return false;
}

// Whether `name` is left to an alias of zelk's: the text defines no alias of
// it, and no function, or last zelk's own function of earlier installs,
// which the alias outranks. A function of the user's own after it stays in
// charge.
bool WantsAlias(const std::wstring& text, const std::vector<CommandDefinition>& definitions,
                const std::wstring& name, bool ansi, unsigned ansiCodePage) {
  const CommandDefinition* lastFunction = nullptr;
  for (const CommandDefinition& definition : definitions) {
    if (!IsNamed(definition, name)) continue;
    if (definition.alias) return false;
    lastFunction = &definition;
  }
  return !lastFunction ||
         IsEarlierFunctionLine(text, lastFunction->start, name, ansi, ansiCodePage);
}

std::vector<std::wstring> CommandsWantingAlias(const std::wstring& text, bool ansi,
                                               unsigned ansiCodePage) {
  const std::vector<CommandDefinition> definitions = ReadDefinitions(text);
  std::vector<std::wstring> wanted;
  for (const wchar_t* name : kCommands) {
    if (WantsAlias(text, definitions, name, ansi, ansiCodePage)) wanted.push_back(name);
  }
  return wanted;
}

// Those of `names` that `text` defines in any form.
std::vector<std::wstring> DefinedAmong(const std::wstring& text,
                                       const std::vector<std::wstring>& names) {
  const std::vector<CommandDefinition> definitions = ReadDefinitions(text);
  std::vector<std::wstring> defined;
  for (const std::wstring& name : names) {
    for (const CommandDefinition& definition : definitions) {
      if (IsNamed(definition, name)) {
        defined.push_back(name);
        break;
      }
    }
  }
  return defined;
}

std::vector<std::wstring> Without(const std::vector<std::wstring>& names,
                                  const std::vector<std::wstring>& taken) {
  std::vector<std::wstring> left;
  for (const std::wstring& name : names) {
    bool isTaken = false;
    for (const std::wstring& other : taken) isTaken = isTaken || other == name;
    if (!isTaken) left.push_back(name);
  }
  return left;
}

std::wstring AliasLines(const std::vector<std::wstring>& names, bool ascii) {
  std::wstring lines;
  for (const std::wstring& name : names) lines += ProfileAliasLine(name, ascii);
  return lines;
}

// The names joined as the host profile's line says them.
std::string JoinedNames(const std::vector<std::wstring>& names) {
  std::string joined;
  for (const std::wstring& name : names) {
    if (!joined.empty()) joined += " 和 ";
    joined += ToUtf8(name);
  }
  return joined;
}

// One line for the commands that the current host's profile defines and
// this one would otherwise get.
void SayWhatHostProfileDefines(const std::string& existing, const std::wstring& path,
                               const std::wstring& hostText) {
  const std::vector<std::wstring> names = CommandsLeftToHostProfile(existing, GetACP(), hostText);
  if (names.empty()) return;
  printf("%s 已由 %s 定义，保留不变。\n", JoinedNames(names).c_str(),
         ToUtf8(HostProfilePath(path)).c_str());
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
  const std::wstring hostText = ReadProfileText(HostProfilePath(path), GetACP());
  if (read == ReadResult::kUnreadable || !ProfileAddition(existing, GetACP(), hostText, addition)) {
    printf("无法读取 PowerShell profile。\n");
    return ProfileResult::kFailed;
  }
  SayWhatHostProfileDefines(existing, path, hostText);
  if (addition.empty()) {
    printf("PowerShell profile 已包含 zelk 函数。\n");
    return ProfileResult::kUnchanged;
  }
  printf("%s", ProfileRefusal(path, read == ReadResult::kRead, error).c_str());
  return ProfileResult::kNotWritten;
}

}  // namespace

std::vector<std::wstring> CommandsLeftToHostProfile(const std::string& existing,
                                                    unsigned ansiCodePage,
                                                    const std::wstring& hostText) {
  const bool ansi = ByteOrderMarkOf(existing).encoding == Encoding::kAnsi;
  return DefinedAmong(
      hostText, CommandsWantingAlias(DecodeProfile(existing, ansiCodePage), ansi, ansiCodePage));
}

bool ProfileAddition(const std::string& existing, unsigned ansiCodePage,
                     const std::wstring& hostText, std::string& addition) {
  addition.clear();
  const std::wstring text = DecodeProfile(existing, ansiCodePage);
  const ByteOrderMark& mark = ByteOrderMarkOf(existing);
  const std::vector<std::wstring> wanted =
      Without(CommandsWantingAlias(text, mark.encoding == Encoding::kAnsi, ansiCodePage),
              CommandsLeftToHostProfile(existing, ansiCodePage, hostText));
  const std::wstring lines = AliasLines(wanted, false);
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
        addition = ToUtf8(breakBefore + AliasLines(wanted, true));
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
  const std::wstring hostText = ReadProfileText(HostProfilePath(path), GetACP());
  if (ReadToEnd(file, existing) != 0 || !ProfileAddition(existing, GetACP(), hostText, addition)) {
    CloseHandle(file);
    printf("无法读取 PowerShell profile。\n");
    return ProfileResult::kFailed;
  }
  SayWhatHostProfileDefines(existing, path, hostText);
  if (addition.empty()) {
    CloseHandle(file);
    // Made only to be read: nothing is left of it.
    if (created) DeleteFileW(path.c_str());
    printf("PowerShell profile 已包含 zelk 函数。\n");
    return ProfileResult::kUnchanged;
  }
  if (!AppendToProfileAndClose(file, path, existing.size(), addition, created, error)) {
    printf("%s", ProfileRefusal(path, !created, error).c_str());
    return ProfileResult::kNotWritten;
  }
  printf("已创建 PowerShell profile: %s\n", ToUtf8(path).c_str());
  return ProfileResult::kWritten;
}
