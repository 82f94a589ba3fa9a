#include "profile.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "base_dir.h"
#include "replace_file.h"
#include "utf8.h"

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// How PowerShell 5.1 reads a profile: by its byte-order mark, else in the
// ANSI code page.
enum class Encoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

struct Mark {
  Encoding encoding;
  const char* bytes;
  size_t size;
  size_t unit;  // bytes per code unit
};

// UTF-32 LE first: its mark begins with UTF-16 LE's.
const Mark kMarks[] = {
    {Encoding::kUtf32Le, "\xFF\xFE\0\0", 4, 4}, {Encoding::kUtf32Be, "\0\0\xFE\xFF", 4, 4},
    {Encoding::kUtf8, kUtf8Bom, 3, 1},          {Encoding::kUtf16Le, "\xFF\xFE", 2, 2},
    {Encoding::kUtf16Be, "\xFE\xFF", 2, 2},
};

const Mark kNoMark = {Encoding::kAnsi, "", 0, 1};

const Mark& MarkOf(const std::string& bytes) {
  for (const Mark& mark : kMarks) {
    if (bytes.compare(0, mark.size, mark.bytes, mark.size) == 0) return mark;
  }
  return kNoMark;
}

std::wstring Decode(unsigned codePage, const char* bytes, size_t size) {
  if (size == 0) return std::wstring();
  const int length = static_cast<int>(size);
  const int units = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, bytes, length, &text[0], units);
  return text;
}

// One code unit of `size` bytes at `at`.
unsigned long UnitAt(const std::string& bytes, size_t at, size_t size, bool bigEndian) {
  unsigned long unit = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned long byte = static_cast<unsigned char>(bytes[at + i]);
    unit |= byte << (8 * (bigEndian ? size - 1 - i : i));
  }
  return unit;
}

void AppendCodePoint(std::wstring& text, unsigned long point) {
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) point = 0xFFFD;
  if (point < 0x10000) {
    text += static_cast<wchar_t>(point);
    return;
  }
  point -= 0x10000;
  text += static_cast<wchar_t>(0xD800 + (point >> 10));
  text += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
}

// Whole code units only: a trailing piece of one is not text yet.
std::wstring DecodeUnits(const std::string& bytes, const Mark& mark) {
  const bool bigEndian = mark.encoding == Encoding::kUtf16Be || mark.encoding == Encoding::kUtf32Be;
  std::wstring text;
  for (size_t at = mark.size; at + mark.unit <= bytes.size(); at += mark.unit) {
    const unsigned long unit = UnitAt(bytes, at, mark.unit, bigEndian);
    if (mark.unit == 2) {
      text += static_cast<wchar_t>(unit);
    } else {
      AppendCodePoint(text, unit);
    }
  }
  return text;
}

void AppendUnit(std::string& bytes, unsigned long unit, size_t size, bool bigEndian) {
  for (size_t i = 0; i < size; ++i) {
    bytes += static_cast<char>((unit >> (8 * (bigEndian ? size - 1 - i : i))) & 0xFF);
  }
}

std::string EncodeUnits(const std::wstring& text, const Mark& mark) {
  const bool bigEndian = mark.encoding == Encoding::kUtf16Be || mark.encoding == Encoding::kUtf32Be;
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long unit = static_cast<unsigned long>(text[i]) & 0xFFFF;
    if (mark.unit == 4 && unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<unsigned long>(text[++i]) - 0xDC00);
    }
    AppendUnit(bytes, unit, mark.unit, bigEndian);
  }
  return bytes;
}

// The characters PowerShell's parser takes for white space or a line break,
// the line feed first: it needs no line break of its own after it.
const wchar_t kWhiteSpace[] = {
    L'\n',  L'\r',  L' ',   L'\t',  L'\v',  L'\f',  0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

// The bytes that turn the piece of a code unit at the end of `bytes` into a
// white-space character, and that character; false when none does.
bool CompleteLastUnit(const std::string& bytes, const Mark& mark, std::string& rest,
                      wchar_t& completed) {
  const size_t piece = (bytes.size() - mark.size) % mark.unit;
  const std::string tail = bytes.substr(bytes.size() - piece);
  for (wchar_t c : kWhiteSpace) {
    const std::string unit = EncodeUnits(std::wstring(1, c), mark);
    if (unit.compare(0, piece, tail) == 0) {
      rest = unit.substr(piece);
      completed = c;
      return true;
    }
  }
  return false;
}

// The text in `codePage`, or false when some character would not come back.
bool EncodeExactly(const std::wstring& text, unsigned codePage, std::string& bytes) {
  if (codePage == CP_UTF8) {
    bytes = ToUtf8(text);
    return true;
  }
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length,
                                       nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length, &bytes[0], size,
                      nullptr, &usedDefault);
  return !usedDefault && Decode(codePage, bytes.data(), bytes.size()) == text;
}

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool MatchesAt(const std::wstring& text, size_t at, const std::wstring& word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[at + i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool IsWhiteSpace(wchar_t c) {
  return IsBlank(c) || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v';
}

bool IsWordChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
         c == L'-' || c == L'_' || c >= 0x80;
}

// With `ascii`, each other character of the path becomes $([char]0xHHHH),
// which PowerShell expands inside the double quotes: the line then reads the
// same in every code page.
std::wstring ProgramPath(const std::wstring& name, bool ascii) {
  std::wstring directory;
  for (wchar_t c : std::wstring(kBaseDir)) {
    if (ascii && c >= 0x80) {
      directory += L"$([char]0x";
      for (int shift = 12; shift >= 0; shift -= 4) {
        directory += L"0123456789ABCDEF"[(c >> shift) & 0xF];
      }
      directory += L')';
    } else {
      directory += c;
    }
  }
  return L"\"" + directory + L"\\" + name + L".exe\"";
}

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

// Each line of WrittenProfileLines as zelk-path has put it into a profile
// with `mark`: in a file without one, in UTF-8 (as the first versions wrote
// it everywhere, and as code page 65001 holds it) and in the code page.
std::vector<std::string> WrittenLineBytes(const Mark& mark, unsigned ansiCodePage) {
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

enum class ReadResult { kRead, kMissing, kUnreadable };

// Read to the end rather than trusting a size taken beforehand.
bool ReadToEnd(HANDLE file, std::string& bytes) {
  bytes.clear();
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof(chunk), &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(chunk, got);
  }
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// `error` receives the refusal of an unreadable file.
ReadResult ReadWholeFile(const std::wstring& path, std::string& bytes, DWORD& error) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return IsMissing(error) ? ReadResult::kMissing : ReadResult::kUnreadable;
  }
  const bool ok = ReadToEnd(file, bytes);
  if (!ok) error = GetLastError();
  CloseHandle(file);
  return ok ? ReadResult::kRead : ReadResult::kUnreadable;
}

// The profile to be read and appended to through one handle: readers may
// come in meanwhile, no writer, so another run cannot append between our
// read and our append. A hold of a moment by another program (another run
// doing the same, a scanner) is waited for.
// `error` receives the last refusal when it gives up.
HANDLE OpenForAppend(const std::wstring& path, DWORD disposition, DWORD& error) {
  for (int attempt = 0;; ++attempt) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    error = GetLastError();
    if (!WaitAfterHeldFile(path, error, attempt)) return INVALID_HANDLE_VALUE;
  }
}

bool CutBack(HANDLE file, const LARGE_INTEGER& size) {
  return SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Adds `bytes` after the `size` bytes just read and closes the file. A write
// that fails or stops short (full disk, quota) is cut back to the old
// length, so the profile keeps exactly its old bytes; a profile made for
// this write is removed, as half of it would only break PowerShell's
// start-up.
bool AppendAndClose(HANDLE file, const std::wstring& path, size_t size, const std::string& bytes,
                    bool created, DWORD& error) {
  LARGE_INTEGER end = {};
  end.QuadPart = static_cast<LONGLONG>(size);
  bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
  if (!ok) error = GetLastError();
  ok = ok && WriteAllFlushed(file, bytes, error);
  const bool cut = ok || CutBack(file, end);
  CloseHandle(file);
  if (!cut) {
    // Some file systems take the cut only through a handle of its own.
    HANDLE again = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (again != INVALID_HANDLE_VALUE) {
      CutBack(again, end);
      CloseHandle(again);
    }
  }
  if (!ok && created) DeleteFileW(path.c_str());
  return ok;
}

// The line and result for a profile that could not be opened to be
// appended to: what a read alone tells, as the lines cannot go in.
ProfileResult ReportUnopened(const std::wstring& path, bool scriptsBlocked, DWORD error) {
  std::string existing;
  DWORD readError = ERROR_SUCCESS;
  const ReadResult read = ReadWholeFile(path, existing, readError);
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

std::wstring ThisProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return L"zelk-path.exe";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ProfileWriteFailure(bool exists, unsigned long error, const std::wstring& program) {
  std::string text = std::string(exists ? "无法写入" : "无法创建") + " PowerShell profile (错误 " +
                     std::to_string(error) + ")。\n";
  // Controlled Folder Access answers an untrusted program's write with 5,
  // and says so only in a notification that names no remedy.
  if (error == ERROR_ACCESS_DENIED) {
    text +=
        "Windows 安全中心的“受控文件夹访问”会以错误 5 拒绝未受信任的程序写入文档文件夹: 请在 "
        "病毒和威胁防护 > 管理勒索软件防护 > 允许应用通过受控文件夹访问 中添加 " +
        ToUtf8(program) + "，然后再运行一次。\n";
  }
  return text;
}

std::vector<std::wstring> WrittenProfileLines() {
  std::vector<std::wstring> lines;
  for (const wchar_t* name : {L"zelk", L"zelk-plus"}) {
    for (bool ascii : {false, true}) {
      for (std::wstring line : {ProfileAliasLine(name, ascii), ProfileFunctionLine(name, ascii)}) {
        line.resize(line.size() - 2);
        lines.push_back(line);
      }
    }
  }
  return lines;
}

bool ProfileWithoutFunctions(const std::string& existing, unsigned ansiCodePage,
                             std::string& remaining) {
  const Mark& mark = MarkOf(existing);
  const std::vector<std::string> forms = WrittenLineBytes(mark, ansiCodePage);
  const std::string lineFeed = EncodeUnits(L"\n", mark);
  const std::string carriageReturn = EncodeUnits(L"\r", mark);
  const size_t unit = mark.unit;
  remaining = existing.substr(0, mark.size);
  bool removed = false;
  size_t start = mark.size;
  while (start < existing.size()) {
    // Line feeds only at whole code units: a byte of one in UTF-16 is half
    // of some other character.
    size_t next = existing.size();
    size_t bodyEnd = next;
    for (size_t at = start; at + unit <= existing.size(); at += unit) {
      if (existing.compare(at, unit, lineFeed) == 0) {
        next = at + unit;
        bodyEnd = at;
        if (bodyEnd >= start + unit &&
            existing.compare(bodyEnd - unit, unit, carriageReturn) == 0) {
          bodyEnd -= unit;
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
    }
    start = next;
  }
  // Nothing but a byte-order mark left: the empty file PowerShell reads the same.
  if (removed && remaining.size() == mark.size) remaining.clear();
  return removed;
}

RemovalResult RemoveProfileFunctions() {
  std::wstring path;
  if (!GetProfilePath(path)) {
    printf("无法获取文档路径。\n");
    return RemovalResult::kFailed;
  }
  return RemoveFunctionsFromProfile(path);
}

RemovalResult RemoveFunctionsFromProfile(const std::wstring& path) {
  const char kAbsentLine[] = "PowerShell profile 中没有 zelk 函数。\n";
  DWORD error = ERROR_SUCCESS;
  // The installation's handle: no other run writes while this one reads.
  HANDLE file = OpenForAppend(path, OPEN_EXISTING, error);
  std::string existing;
  std::string remaining;
  if (file == INVALID_HANDLE_VALUE) {
    if (IsMissing(error)) {
      printf("没有 PowerShell profile，无需移除。\n");
      return RemovalResult::kAbsent;
    }
    // What a read alone tells, as nothing can be written.
    DWORD readError = ERROR_SUCCESS;
    if (ReadWholeFile(path, existing, readError) != ReadResult::kRead) {
      printf("无法读取 PowerShell profile (错误 %lu)。\n", readError);
      return RemovalResult::kFailed;
    }
    if (!ProfileWithoutFunctions(existing, GetACP(), remaining)) {
      printf("%s", kAbsentLine);
      return RemovalResult::kAbsent;
    }
    printf("%s", ProfileWriteFailure(true, error, ThisProgramPath()).c_str());
    return RemovalResult::kFailed;
  }
  if (!ReadToEnd(file, existing)) {
    error = GetLastError();
    CloseHandle(file);
    printf("无法读取 PowerShell profile (错误 %lu)。\n", error);
    return RemovalResult::kFailed;
  }
  if (!ProfileWithoutFunctions(existing, GetACP(), remaining)) {
    CloseHandle(file);
    printf("%s", kAbsentLine);
    return RemovalResult::kAbsent;
  }
  std::wstring temp;
  bool written = WriteTemporaryBeside(path, remaining, temp);
  if (!written) error = GetLastError();
  // Windows renames nothing over an open file: the handle goes only once the
  // new bytes are on disk, which leaves another run a moment at most.
  CloseHandle(file);
  if (written && !ReplaceWithTemporary(temp, path)) {
    error = GetLastError();
    written = false;
  }
  if (!written) {
    printf("%s", ProfileWriteFailure(true, error, ThisProgramPath()).c_str());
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

bool GetProfilePath(std::wstring& path) {
  wchar_t documents[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) != S_OK) {
    return false;
  }
  path = std::wstring(documents) + L"\\WindowsPowerShell\\profile.ps1";
  return true;
}

std::wstring DecodeProfile(const std::string& bytes, unsigned ansiCodePage) {
  const Mark& mark = MarkOf(bytes);
  if (mark.encoding == Encoding::kAnsi) return Decode(ansiCodePage, bytes.data(), bytes.size());
  if (mark.encoding == Encoding::kUtf8) return Decode(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
  return DecodeUnits(bytes, mark);
}

namespace {

// Where the word after `keyword` at `at` begins (the keyword a whole word in
// any letter case, then blanks), or npos.
size_t AfterKeyword(const std::wstring& text, size_t at, const std::wstring& keyword) {
  if (!MatchesAt(text, at, keyword)) return std::wstring::npos;
  if (at > 0 && IsWordChar(text[at - 1])) return std::wstring::npos;
  size_t pos = at + keyword.size();
  if (pos >= text.size() || !IsBlank(text[pos])) return std::wstring::npos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

}  // namespace

bool DefinesFunction(const std::wstring& text, const std::wstring& name) {
  const std::wstring keyword = L"function";
  for (size_t at = 0; at + keyword.size() <= text.size(); ++at) {
    size_t pos = AfterKeyword(text, at, keyword);
    if (pos == std::wstring::npos || !MatchesAt(text, pos, name)) continue;
    pos += name.size();
    if (pos < text.size() && (IsWhiteSpace(text[pos]) || text[pos] == L'{')) return true;
  }
  return false;
}

bool DefinesAlias(const std::wstring& text, const std::wstring& name) {
  for (const std::wstring keyword : {L"set-alias", L"new-alias"}) {
    for (size_t at = 0; at + keyword.size() <= text.size(); ++at) {
      size_t pos = AfterKeyword(text, at, keyword);
      if (pos == std::wstring::npos) continue;
      const size_t afterName = AfterKeyword(text, pos, L"-name");
      if (afterName != std::wstring::npos) pos = afterName;
      if (!MatchesAt(text, pos, name)) continue;
      pos += name.size();
      if (pos < text.size() && IsWhiteSpace(text[pos])) return true;
    }
  }
  return false;
}

std::wstring ProfileFunctionLine(const std::wstring& name, bool ascii) {
  return L"function " + name + L" { & " + ProgramPath(name, ascii) + L" @args }\r\n";
}

std::wstring ProfileAliasLine(const std::wstring& name, bool ascii) {
  return L"Set-Alias -Name " + name + L" -Value " + ProgramPath(name, ascii) + L"\r\n";
}

bool ProfileAddition(const std::string& existing, unsigned ansiCodePage, std::string& addition) {
  addition.clear();
  const std::wstring text = DecodeProfile(existing, ansiCodePage);
  const Mark& mark = MarkOf(existing);
  const std::wstring utf8Text =
      mark.encoding == Encoding::kAnsi ? Decode(CP_UTF8, existing.data(), existing.size()) : text;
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

ProfileResult AddProfileFunctions(bool scriptsBlocked) {
  std::wstring path;
  if (!GetProfilePath(path)) {
    printf("无法获取文档路径。\n");
    return ProfileResult::kFailed;
  }
  return AddFunctionsToProfile(path, scriptsBlocked);
}

ProfileResult AddFunctionsToProfile(const std::wstring& path, bool scriptsBlocked) {
  // Usually there already; any other failure shows when the file is opened.
  if (!scriptsBlocked) CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  DWORD error = ERROR_SUCCESS;
  HANDLE file = OpenForAppend(path, scriptsBlocked ? OPEN_EXISTING : OPEN_ALWAYS, error);
  if (file == INVALID_HANDLE_VALUE) return ReportUnopened(path, scriptsBlocked, error);
  const bool created = !scriptsBlocked && GetLastError() != ERROR_ALREADY_EXISTS;
  std::string existing;
  std::string addition;
  if (!ReadToEnd(file, existing) || !ProfileAddition(existing, GetACP(), addition)) {
    CloseHandle(file);
    printf("无法读取 PowerShell profile。\n");
    return ProfileResult::kFailed;
  }
  if (addition.empty()) {
    CloseHandle(file);
    printf("PowerShell profile 已包含 zelk 函数。\n");
    return ProfileResult::kUnchanged;
  }
  if (!AppendAndClose(file, path, existing.size(), addition, created, error)) {
    printf("%s", ProfileWriteFailure(!created, error, ThisProgramPath()).c_str());
    return ProfileResult::kNotWritten;
  }
  printf("已创建 PowerShell profile: %s\n", ToUtf8(path).c_str());
  return ProfileResult::kWritten;
}
