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

// Each line of WrittenProfileLines as zelk-path has put it into a profile
// with `mark`: in a file without one, in UTF-8 (as the first versions wrote
// it everywhere, and as code page 65001 holds it) and in the code page.
std::vector<std::string> WrittenLineBytes(const ByteOrderMark& mark, unsigned ansiCodePage) {
  std::vector<std::string> forms;
  for (const std::wstring& line : WrittenProfileLines()) {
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

// A read-only profile refuses every write with 5 too, and is the user's own
// setting, not Controlled Folder Access.
std::string RemovalWriteFailure(const std::wstring& path, unsigned long error) {
  if (error == ERROR_ACCESS_DENIED && IsReadOnlyFile(path)) return ReadOnlyProfileFailure(path);
  return ProfileWriteFailure(true, error, ThisProgramPath());
}

}  // namespace

bool ProfileWithoutZelkLines(const std::string& existing, unsigned ansiCodePage,
                             std::string& remaining) {
  const ByteOrderMark& mark = ByteOrderMarkOf(existing);
  const std::vector<std::string> forms = WrittenLineBytes(mark, ansiCodePage);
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
  return RemoveLinesFromProfile(path);
}

RemovalResult RemoveLinesFromProfile(const std::wstring& path) {
  const char kAbsentLine[] = "PowerShell profile 中没有 zelk 函数。\n";
  unsigned long error = ERROR_SUCCESS;
  // The installation's handle: no other run writes while this one reads.
  HANDLE file = OpenProfileForAppend(path, OPEN_EXISTING, error);
  std::string existing;
  std::string remaining;
  if (file == INVALID_HANDLE_VALUE) {
    if (IsMissingFile(error)) {
      printf("没有 PowerShell profile，无需移除。\n");
      return RemovalResult::kAbsent;
    }
    // What a read alone tells, as nothing can be written.
    unsigned long readError = ERROR_SUCCESS;
    if (ReadProfileFile(path, existing, readError) != ReadResult::kRead) {
      printf("无法读取 PowerShell profile (错误 %lu)。\n", readError);
      return RemovalResult::kFailed;
    }
    if (!ProfileWithoutZelkLines(existing, GetACP(), remaining)) {
      printf("%s", kAbsentLine);
      return RemovalResult::kAbsent;
    }
    printf("%s", RemovalWriteFailure(path, error).c_str());
    return RemovalResult::kFailed;
  }
  error = ReadToEnd(file, existing);
  if (error != 0) {
    CloseHandle(file);
    printf("无法读取 PowerShell profile (错误 %lu)。\n", error);
    return RemovalResult::kFailed;
  }
  if (!ProfileWithoutZelkLines(existing, GetACP(), remaining)) {
    CloseHandle(file);
    printf("%s", kAbsentLine);
    return RemovalResult::kAbsent;
  }
  if (!RewriteHeldFile(file, path, remaining, error)) {
    printf("%s", RemovalWriteFailure(path, error).c_str());
    return RemovalResult::kFailed;
  }
  if (remaining.empty()) {
    printf("已从 PowerShell profile 中移除 zelk 函数，profile 中已无其他内容，留为空文件: %s\n",
           ToUtf8(path).c_str());
  } else {
    printf("已从 PowerShell profile 中移除 zelk 函数: %s\n", ToUtf8(path).c_str());
  }
  return RemovalResult::kRemoved;
}
