#include "profile_removal.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "profile_encoding.h"
#include "profile_file.h"
#include "profile_lines.h"
#include "replace_file.h"
#include "utf8.h"
#include "whole_file.h"

namespace {

enum class LineEnd { kNone, kLf, kCrLf, kCr };

// Each of `lines` as it stands in a profile with `mark`: in a file without
// one, in UTF-8 (as the first versions of zelk-path wrote it everywhere, and
// as code page 65001 holds it) and in the code page.
std::vector<std::string> LineBytes(const std::vector<std::wstring>& lines,
                                   const ByteOrderMark& mark, unsigned ansiCodePage) {
  std::vector<std::string> forms;
  for (const std::wstring& line : lines) {
    if (mark.encoding == Encoding::kAnsi || mark.encoding == Encoding::kUtf8) {
      forms.push_back(ToUtf8(line));
      std::string inCodePage;
      if (mark.encoding == Encoding::kAnsi && EncodeExactly(line, ansiCodePage, inCodePage)) {
        forms.push_back(inCodePage);
      }
    } else {
      forms.push_back(EncodeUnits(line, mark));
    }
  }
  return forms;
}

// What taking lines out of one file came to.
enum class FileRemoval { kRemoved, kNothing, kMissing, kUnreadable, kNotWritten };

// `lines` taken out of the file at `path`, which stays the same file
// (RewriteHeldFile); `existing` receives what it held, `remaining` what it
// holds now and `error` a refusal.
FileRemoval RemoveLinesFromFile(const std::wstring& path, const std::vector<std::wstring>& lines,
                                std::string& existing, std::string& remaining,
                                unsigned long& error) {
  // The installation's handle: no other run writes while this one reads.
  HANDLE file = OpenProfileForAppend(path, OPEN_EXISTING, error);
  if (file == INVALID_HANDLE_VALUE) {
    if (IsMissingFile(error)) return FileRemoval::kMissing;
    // What a read alone tells, as nothing can be written.
    unsigned long readError = ERROR_SUCCESS;
    if (ReadProfileFile(path, existing, readError) != ReadResult::kRead) {
      error = readError;
      return FileRemoval::kUnreadable;
    }
    if (!ProfileWithoutLines(existing, GetACP(), lines, remaining)) return FileRemoval::kNothing;
    return FileRemoval::kNotWritten;
  }
  error = ReadToEnd(file, existing);
  if (error != 0) {
    CloseHandle(file);
    return FileRemoval::kUnreadable;
  }
  if (!ProfileWithoutLines(existing, GetACP(), lines, remaining)) {
    CloseHandle(file);
    return FileRemoval::kNothing;
  }
  if (!RewriteHeldFile(file, path, remaining, error)) return FileRemoval::kNotWritten;
  return FileRemoval::kRemoved;
}

bool HoldsCompletionLine(const std::string& existing) {
  std::string remaining;
  return ProfileWithoutLines(existing, GetACP(), CompletionLines(), remaining);
}

void PrintCompletionLineRemoved(const std::wstring& path) {
  printf("已从 PowerShell profile 中移除 zelk 的补全行: %s\n", ToUtf8(path).c_str());
}

// The completion line taken out of a profile that holds no line of
// zelk-path's own; a line is printed only where there was one to take out,
// or where the file could not be looked at.
RemovalResult RemoveCompletionLineFrom(const std::wstring& path) {
  std::string existing;
  std::string remaining;
  unsigned long error = ERROR_SUCCESS;
  switch (RemoveLinesFromFile(path, CompletionLines(), existing, remaining, error)) {
    case FileRemoval::kRemoved:
      PrintCompletionLineRemoved(path);
      return RemovalResult::kRemoved;
    case FileRemoval::kNothing:
    case FileRemoval::kMissing:
      return RemovalResult::kAbsent;
    case FileRemoval::kUnreadable:
      printf("无法读取 PowerShell profile (错误 %lu)，未能查看其中的 zelk 补全行: %s\n", error,
             ToUtf8(path).c_str());
      return RemovalResult::kFailed;
    case FileRemoval::kNotWritten:
      break;
  }
  printf("未能移除 zelk 的补全行: %s\n%s", ToUtf8(path).c_str(),
         ProfileRefusal(path, true, error).c_str());
  return RemovalResult::kFailed;
}

// Windows PowerShell's and PowerShell 7's profiles of the console host,
// which `notepad $PROFILE` opens in each: where the user's guide has the
// completion line put.
std::vector<std::wstring> HostProfilePaths(const std::wstring& profilePath) {
  const std::wstring folder = profilePath.substr(0, profilePath.rfind(L'\\'));
  const std::wstring documents = folder.substr(0, folder.rfind(L'\\'));
  return {HostProfilePath(profilePath),
          documents + L"\\PowerShell\\Microsoft.PowerShell_profile.ps1"};
}

RemovalResult Combined(RemovalResult a, RemovalResult b) {
  if (a == RemovalResult::kFailed || b == RemovalResult::kFailed) return RemovalResult::kFailed;
  if (a == RemovalResult::kRemoved || b == RemovalResult::kRemoved) return RemovalResult::kRemoved;
  return RemovalResult::kAbsent;
}

}  // namespace

std::vector<std::wstring> CompletionLines() {
  return {
      L"zelk --completion powershell | Out-String | Invoke-Expression",
      L"try { $zelkScript = zelk --completion powershell 2>$null | Out-String; if ($LASTEXITCODE "
      L"-ne 0) { throw } Invoke-Expression $zelkScript } catch { Write-Warning 'zelk --completion "
      L"powershell did not run: no completion of zelk names' }",
  };
}

bool ProfileWithoutZelkLines(const std::string& existing, unsigned ansiCodePage,
                             std::string& remaining) {
  return ProfileWithoutLines(existing, ansiCodePage, WrittenProfileLines(), remaining);
}

bool ProfileWithoutLines(const std::string& existing, unsigned ansiCodePage,
                         const std::vector<std::wstring>& lines, std::string& remaining) {
  const ByteOrderMark& mark = ByteOrderMarkOf(existing);
  const std::vector<std::string> forms = LineBytes(lines, mark, ansiCodePage);
  const std::string lineFeed = EncodeUnits(L"\n", mark);
  const std::string carriageReturn = EncodeUnits(L"\r", mark);
  const size_t unit = mark.unit;
  remaining = existing.substr(0, mark.size);
  bool removed = false;
  // How the last two lines kept ended, how many kept ended in a line feed,
  // and whether zelk's lines close the file.
  LineEnd lastKept = LineEnd::kNone;
  LineEnd beforeLastKept = LineEnd::kNone;
  size_t keptLineFeeds = 0;
  bool endsWithZelksLines = false;
  size_t start = mark.size;
  while (start < existing.size()) {
    // Line ends only at whole code units: a byte of one in UTF-16 is half
    // of some other character. A lone CR ends a line for PowerShell too.
    size_t next = existing.size();
    size_t bodyEnd = next;
    LineEnd end = LineEnd::kNone;
    for (size_t at = start; at + unit <= existing.size(); at += unit) {
      if (existing.compare(at, unit, lineFeed) == 0) {
        end = LineEnd::kLf;
        next = at + unit;
        bodyEnd = at;
        break;
      }
      if (existing.compare(at, unit, carriageReturn) == 0) {
        bodyEnd = at;
        next = at + unit;
        end = LineEnd::kCr;
        if (next + unit <= existing.size() && existing.compare(next, unit, lineFeed) == 0) {
          next += unit;
          end = LineEnd::kCrLf;
        }
        break;
      }
    }
    const std::string body = existing.substr(start, bodyEnd - start);
    bool ours = false;
    for (const std::string& form : forms) ours = ours || body == form;
    if (ours) {
      removed = true;
    } else {
      remaining.append(existing, start, next - start);
      beforeLastKept = lastKept;
      lastKept = end;
      if (end == LineEnd::kLf || end == LineEnd::kCrLf) ++keptLineFeeds;
    }
    endsWithZelksLines = ours;
    start = next;
  }
  // The installation puts a CR LF after a last line that has no line feed;
  // among lines that all end in a lone CR it can only be that one.
  if (endsWithZelksLines && lastKept == LineEnd::kCrLf && beforeLastKept == LineEnd::kCr &&
      keptLineFeeds == 1) {
    remaining.resize(remaining.size() - 2 * unit);
  }
  // Nothing but a byte-order mark left: the empty file PowerShell reads the same.
  if (removed && remaining.size() == mark.size) remaining.clear();
  return removed;
}

RemovalResult RemoveProfileLines() {
  std::wstring path;
  if (!GetProfilePath(path)) {
    printf("无法获取文档路径。\n");
    return RemovalResult::kFailed;
  }
  RemovalResult result = RemoveLinesFromProfile(path);
  for (const std::wstring& host : HostProfilePaths(path)) {
    result = Combined(result, RemoveCompletionLineFrom(host));
  }
  return result;
}

RemovalResult RemoveLinesFromProfile(const std::wstring& path) {
  const char kAbsentLine[] = "PowerShell profile 中没有 zelk 函数。\n";
  std::vector<std::wstring> lines = WrittenProfileLines();
  for (const std::wstring& line : CompletionLines()) lines.push_back(line);
  std::string existing;
  std::string remaining;
  unsigned long error = ERROR_SUCCESS;
  switch (RemoveLinesFromFile(path, lines, existing, remaining, error)) {
    case FileRemoval::kMissing:
      printf("没有 PowerShell profile，无需移除。\n");
      return RemovalResult::kAbsent;
    case FileRemoval::kUnreadable:
      printf("无法读取 PowerShell profile (错误 %lu)。\n", error);
      return RemovalResult::kFailed;
    case FileRemoval::kNothing:
      printf("%s", kAbsentLine);
      return RemovalResult::kAbsent;
    case FileRemoval::kNotWritten:
      printf("%s", ProfileRefusal(path, true, error).c_str());
      return RemovalResult::kFailed;
    case FileRemoval::kRemoved:
      break;
  }
  std::string zelksRemaining;
  if (!ProfileWithoutZelkLines(existing, GetACP(), zelksRemaining)) {
    printf("%s", kAbsentLine);
  } else if (remaining.empty()) {
    printf("已从 PowerShell profile 中移除 zelk 函数，profile 中已无其他内容，留为空文件: %s\n",
           ToUtf8(path).c_str());
  } else {
    printf("已从 PowerShell profile 中移除 zelk 函数: %s\n", ToUtf8(path).c_str());
  }
  if (HoldsCompletionLine(existing)) PrintCompletionLineRemoved(path);
  return RemovalResult::kRemoved;
}
