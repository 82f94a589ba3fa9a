// The launcher's decisions, with its source compiled into the test: the
// columns the list gives a character, the command line a program gets,
// what a console event does, the kind of program an App execution alias
// names, the kind of file that a name leads to, and the forms of a long
// path.
// Nothing here includes <windows.h>, whose declarations would clash with the
// launcher's own; the few calls only the tests need are declared below.
#include "zelk_main_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "unix_command.h"

namespace test32 {
using win32::BOOL;
using win32::DWORD;
using win32::HANDLE;
const DWORD kSynchronize = 0x00100000, kProcessTerminate = 0x0001;
const DWORD kWaitTimeout = 258;
const DWORD kCtrlCloseEvent = 2, kCtrlLogoffEvent = 5, kCtrlShutdownEvent = 6;
extern "C" {
__declspec(dllimport) BOOL
    __stdcall SetEnvironmentVariableW(const wchar_t* name, const wchar_t* value);
__declspec(dllimport) DWORD __stdcall GetModuleFileNameW(HANDLE module, wchar_t* name, DWORD size);
__declspec(dllimport) HANDLE __stdcall OpenProcess(DWORD access, BOOL inherit, DWORD id);
__declspec(dllimport) void __stdcall Sleep(DWORD milliseconds);
__declspec(dllimport) BOOL __stdcall CreateDirectoryW(const wchar_t* path, void* attributes);
__declspec(dllimport) BOOL
    __stdcall CreateHardLinkW(const wchar_t* link, const wchar_t* target, void* attributes);
__declspec(dllimport) BOOL __stdcall DeleteFileW(const wchar_t* path);
}
}  // namespace test32

namespace {

const char kUnicodeData[] = "Z:\\usr\\share\\unicode\\";

// One property of every code point from a file of Unicode's data: the
// "@missing" defaults first, in file order, then the listed values.
bool ReadProperty(const char* file, std::vector<std::string>& values) {
  FILE* in = fopen((std::string(kUnicodeData) + file).c_str(), "r");
  if (!in) return false;
  values.assign(0x110000, "");
  char line[1024];
  while (fgets(line, sizeof(line), in)) {
    const char* text = line;
    const bool missing = strncmp(line, "# @missing: ", 12) == 0;
    if (missing) text += 12;
    if (!missing && (line[0] == '#' || line[0] == '\n')) continue;
    unsigned first = 0;
    unsigned last = 0;
    int used = 0;
    if (sscanf(text, "%x..%x%n", &first, &last, &used) != 2 &&
        sscanf(text, "%x%n", &first, &used) == 1) {
      last = first;
    }
    const char* value = strchr(text, ';');
    if (!value || last >= values.size()) continue;
    ++value;
    while (*value == ' ') ++value;
    const size_t length = strcspn(value, " #;\r\n");
    for (unsigned c = first; c <= last; ++c) values[c].assign(value, length);
  }
  fclose(in);
  return true;
}

std::wstring Utf16(unsigned c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  c -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
}

// The columns a console gives each code point: two for East Asian Wide and
// Fullwidth, none for combining marks and for the invisible format
// characters (the soft hyphen and the marks that prefix a number excepted,
// which show), one for everything else.
TEST(LauncherWidthTest, EveryCodePointTakesTheColumnsUnicodesDataGives) {
  std::vector<std::string> width;
  std::vector<std::string> category;
  std::vector<std::string> properties;
  if (!ReadProperty("extracted\\DerivedEastAsianWidth.txt", width) ||
      !ReadProperty("extracted\\DerivedGeneralCategory.txt", category) ||
      !ReadProperty("PropList.txt", properties)) {
    // scripts/test.sh installs it, so its absence fails rather than skips.
    FAIL() << "Unicode's data is not installed (Debian package unicode-data)";
  }
  int wrong = 0;
  for (unsigned c = 0; c < 0x110000; ++c) {
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) continue;  // no text, or no character
    const std::string& gc = category[c];
    const bool shows = c == 0x00AD || properties[c] == "Prepended_Concatenation_Mark";
    int expected = 1;
    if (gc == "Mn" || gc == "Me" || (gc == "Cf" && !shows)) {
      expected = 0;
    } else if (width[c] == "W" || width[c] == "F") {
      expected = 2;
    }
    const int got = DisplayWidth(Utf16(c).c_str());
    if (got != expected && ++wrong <= 20) {
      ADD_FAILURE() << std::hex << "U+" << c << " (" << gc << ", " << width[c] << "): " << got
                    << " columns, not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "code points with the wrong width";
}

TEST(LauncherWidthTest, TextCountsCodePointsAndLoneHalvesOfPairs) {
  struct Case {
    const wchar_t* text;
    int width;
  };
  const Case cases[] = {
      {L"", 0},
      {L"abc", 3},
      {L"\u2615 tea", 6},            // HOT BEVERAGE, wide
      {L"e\u0301", 1},               // e and a combining acute accent
      {L"\u200Bx\u200D", 1},         // zero width space and joiner
      {L"\U0001F600\U0001F600", 4},  // emoji: wide
      {L"\U0001D400", 1},            // MATHEMATICAL BOLD CAPITAL A: narrow
      {L"\U00020000", 2},            // CJK Extension B
      {L"\U000E0001", 0},            // LANGUAGE TAG, a format character
      {L"\xD83D", 1},                // a lone first half prints as U+FFFD
      {L"\xDE00x", 2},               // a lone second half, the same
      {L"\xD83Dx", 2},
      {L"\xDE00\xD83D", 2},
      {L"工具\xFF0C", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << testing::PrintToString(std::wstring(c.text));
  }
}

// In the program's name a backslash never escapes a quote, in Windows' C
// runtimes; Wine's msvcrt reads it as in the arguments, so names that hold
// one are shown here only, not against the runtime's argv.
TEST(CommandLineBuildTest, TheProgramsNameTakesBackslashesLiterally) {
  struct Case {
    const wchar_t* line;
    const wchar_t* name;
    const wchar_t* tail;
  };
  const Case cases[] = {
      {L"x\\\"y \\\\ a\" b", L"x\\y \\\\ a", L"b"},
      {L"\"D:\\a\\\" b\" c", L"D:\\a\\", L"b\" c"},
      {L"\"open \\\" b\" c", L"open \\", L"b\" c"},
  };
  for (const Case& c : cases) {
    static wchar_t name[kTextSize];
    const wchar_t* tail = SkipProgramName(c.line, name);
    EXPECT_EQ(std::wstring(name), c.name) << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(std::wstring(tail), c.tail) << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(std::wstring(ArgumentsAfter(c.line, 0)), c.tail);
  }
}

const wchar_t kInterpreter[] = L"C:\\windows\\system32\\cmd.exe";

// The command line zelk gives the program at `path` for `tail`, as its start
// builds it, a batch file's with kInterpreter; false when it refuses to
// start the program.
bool CommandLineFor(const std::wstring& path, const std::wstring& tail, std::wstring& line) {
  static wchar_t resolved[kTextSize];
  const bool batch = IsBatchFile(path.c_str(), resolved);
  const wchar_t* arguments = nullptr;
  if ((batch && !CanPassToBatchFile(resolved, tail.c_str())) ||
      !BuildCommandLine(batch ? resolved : path.c_str(), tail.c_str(),
                        batch ? kInterpreter : nullptr, g_commandLine, arguments)) {
    return false;
  }
  line = g_commandLine;
  return true;
}

// The interpreter's pass gets the line after /c without its outer quotes:
// the batch file's path in quotes and the tail, escaped outside quotes.
TEST(CommandLineBuildTest, BatchFileTailsAreEscapedOutsideQuotesOrRefused) {
  const std::wstring cmd = L"\"" + std::wstring(kInterpreter) + L"\" /d /e:on /v:off /s /c ";
  struct Case {
    const wchar_t* path;
    const wchar_t* tail;
    const wchar_t* line;  // after the interpreter's switches; nullptr: refused
  };
  const Case cases[] = {
      {L"D:\\b\\r.cmd", L"a&b|c<d>e(f)g^h", L"\"\"D:\\b\\r.cmd\" a^&b^|c^<d^>e^(f^)g^^h\""},
      {L"D:\\b\\r.BAT", L"\"a&b\" c&\"d", L"\"\"D:\\b\\r.BAT\" \"a&b\" c^&\"d\""},
      {L"D:\\b\\r.cmd", L"\"\"&\"\" 100% !x!", L"\"\"D:\\b\\r.cmd\" \"\"^&\"\" 100% !x!\""},
      {L"D:\\b\\r.cmd", L"", L"\"\"D:\\b\\r.cmd\"\""},
      {L"D:\\b\\r.cmd", L"%x%", nullptr},
      {L"D:\\b\\r.cmd", L"a\nb", nullptr},
      // The interpreter's pass drops a carriage return, quoted or not.
      {L"D:\\b\\r.cmd", L"a\rb", nullptr},
      {L"D:\\b\\r.cmd", L"\"a\r\"", nullptr},
      {L"D:\\50%\\r.cmd", L"5%", nullptr},
      {L"D:\\50%\\r.cmd", L"a", L"\"\"D:\\50%\\r.cmd\" a\""},
      // Windows runs these as the names without their last dots and blanks.
      {L"D:\\b\\r.bat.", L"a&b", L"\"\"D:\\b\\r.bat\" a^&b\""},
      {L"D:\\b\\r.cmd . .", L"a&b", L"\"\"D:\\b\\r.cmd\" a^&b\""},
      {L"D:/b/../b/r.cmd", L"", L"\"\"D:\\b\\r.cmd\"\""},
  };
  for (const Case& c : cases) {
    std::wstring line;
    EXPECT_EQ(CommandLineFor(c.path, c.tail, line), c.line != nullptr)
        << testing::PrintToString(std::wstring(c.path) + L" " + c.tail);
    if (c.line) {
      EXPECT_EQ(line, cmd + c.line);
    }
  }
  // Of a path, only the file's own name counts; anything else starts as it is.
  struct Plain {
    const wchar_t* path;
    const wchar_t* tail;
  };
  const Plain plain[] = {
      {L"D:\\b\\r.exe", L"a&b %x% !x!"},
      {L"D:\\b\\r.bat.exe", L"a&b"},
      {L"D:\\b.cmd\\r.exe", L"a&b"},
      {L"D:\\b\\r.exe.", L"a&b"},
  };
  for (const Plain& c : plain) {
    std::wstring line;
    EXPECT_TRUE(CommandLineFor(c.path, c.tail, line));
    EXPECT_EQ(line, L"\"" + std::wstring(c.path) + L"\" " + c.tail);
  }
  wchar_t interpreter[kTextSize];
  wchar_t system[kTextSize];
  ASSERT_TRUE(InterpreterPath(interpreter));
  win32::GetSystemDirectoryW(system, kTextSize);
  EXPECT_EQ(std::wstring(interpreter), std::wstring(system) + L"\\cmd.exe");
}

// The limits count the terminating NUL for CreateProcessW, and cmd.exe's
// 8,191 characters the whole line it gets, carets included.
TEST(CommandLineBuildTest, CommandLinesWithinTheirLimits) {
  const std::wstring cmd = L"\"" + std::wstring(kInterpreter) + L"\" /d /e:on /v:off /s /c ";
  const size_t fixed = cmd.size() + std::wstring(L"\"\"D:\\p.cmd\" \"").size();
  const size_t carets = (8191 - fixed) / 2;
  std::wstring line;
  EXPECT_TRUE(CommandLineFor(L"D:\\p", std::wstring(32766 - 7, L'x'), line));
  EXPECT_FALSE(CommandLineFor(L"D:\\p", std::wstring(32767 - 7, L'x'), line));
  EXPECT_TRUE(CommandLineFor(L"D:\\p.cmd", std::wstring(8191 - fixed, L'x'), line));
  EXPECT_EQ(line.size(), 8191u);
  EXPECT_FALSE(CommandLineFor(L"D:\\p.cmd", std::wstring(8192 - fixed, L'x'), line));
  EXPECT_TRUE(CommandLineFor(
      L"D:\\p.cmd", std::wstring(carets, L'&') + std::wstring((8191 - fixed) % 2, L'x'), line));
  EXPECT_EQ(line.size(), 8191u);
  EXPECT_FALSE(CommandLineFor(L"D:\\p.cmd", std::wstring(carets + 1, L'&'), line));
}

int Distance(const std::wstring& a, const std::wstring& b, int bound) {
  return EditDistance(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                      bound);
}

// The distance within the bound, and bound + 1 for anything farther, which
// the banded table must give alike from either side and at any bound.
TEST(LauncherSuggestionTest, EditDistanceCountsATranspositionOnceAndFoldsOnlyAscii) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int distance;  // unbounded
  };
  const Case cases[] = {
      {L"", L"", 0},
      {L"", L"ab", 2},
      {L"food", L"food", 0},
      {L"FooD", L"fOOd", 0},
      {L"fodo", L"food", 1},      // a transposition
      {L"ofdo", L"food", 2},      // two
      {L"ca", L"abc", 3},         // no edit of a transposed pair: not 2
      {L"foobdr", L"foobar", 1},  // a substitution
      {L"foobdr", L"food", 2},    // two deletions
      {L"fooxxx", L"foobar", 3},
      {L"kitten", L"sitting", 3},
      {L"\u00C9t\u00E9", L"\u00E9t\u00E9", 1},  // not ASCII: not folded
      {L"编辑七-新版", L"编辑器-新版", 1},
      {L"abcdefghij", L"jihgfedcba", 9},
      {L"\U0001F600", L"\U0001F601", 1},  // counted in UTF-16 units
  };
  for (const Case& c : cases) {
    for (int bound = 0; bound <= 10; ++bound) {
      const int expected = c.distance <= bound ? c.distance : bound + 1;
      EXPECT_EQ(Distance(c.a, c.b, bound), expected)
          << testing::PrintToString(std::wstring(c.a)) << " "
          << testing::PrintToString(std::wstring(c.b)) << " within " << bound;
      EXPECT_EQ(Distance(c.b, c.a, bound), expected) << "the other way, within " << bound;
    }
  }
}

// The whole table, without band or early end, as the textbook has it.
int PlainDistance(const std::wstring& a, const std::wstring& b) {
  auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; };
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) {
    for (size_t j = 0; j <= b.size(); ++j) {
      if (i == 0 || j == 0) {
        d[i][j] = static_cast<int>(i + j);
        continue;
      }
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

TEST(LauncherSuggestionTest, TheBandedDistanceAgreesWithTheWholeTable) {
  std::mt19937 random(16);
  auto text = [&random]() {
    std::wstring t(random() % 9, L'a');
    for (wchar_t& c : t) c = L"abAc"[random() % 4];
    return t;
  };
  for (int run = 0; run < 3000; ++run) {
    const std::wstring a = text();
    const std::wstring b = text();
    const int bound = static_cast<int>(random() % 6);
    const int plain = PlainDistance(a, b);
    ASSERT_EQ(Distance(a, b, bound), plain <= bound ? plain : bound + 1)
        << testing::PrintToString(a) << " " << testing::PrintToString(b) << " within " << bound;
  }
}

std::vector<std::wstring> Closest(const std::vector<ExeEntry>& entries, const wchar_t* text) {
  const ExeEntry* closest[3] = {};
  const int count = ClosestNames(entries.data(), static_cast<int>(entries.size()), text, closest);
  std::vector<std::wstring> names;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) names.emplace_back(closest[i]->name);
  return names;
}

// max(1, length / 3) edits at most; the closest three, and among equals the
// first in the table.
TEST(LauncherSuggestionTest, TheClosestThreeWithinAThirdOfTheLength) {
  const std::vector<ExeEntry> table = {
      {L"food", L""}, {L"foobar", L""}, {L"FOOBAT", L""},    {L"foobaz", L""},
      {L"ab", L""},   {L"b", L""},      {L"abcdefghi", L""},
  };
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> names;
  };
  const Case cases[] = {
      {L"foobdr", {L"foobar", L"food", L"FOOBAT"}},  // 1, then 2 in table order
      {L"foobay", {L"foobar", L"FOOBAT", L"foobaz"}},
      {L"foobaz", {L"foobaz", L"foobar", L"FOOBAT"}},
      {L"fooxxx", {}},  // 3 edits for 6 units
      {L"fox", {}},     // 2 edits; 3 units allow 1
      {L"a", {L"ab", L"b"}},
      {L"", {L"b"}},  // at least 1
      {L"abcdefxyz", {L"abcdefghi"}},
      {L"abcdexxyz", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Closest(table, c.text), c.names) << testing::PrintToString(std::wstring(c.text));
  }
  EXPECT_EQ(Closest({}, L"food"), std::vector<std::wstring>());
}

void SetDataLength(std::vector<unsigned char>& data, size_t length) {
  data[4] = static_cast<unsigned char>(length);
  data[5] = static_cast<unsigned char>(length >> 8);
}

// Reparse data as Windows returns it for FSCTL_GET_REPARSE_POINT.
std::vector<unsigned char> ReparseData(DWORD tag, DWORD version,
                                       const std::vector<std::wstring>& strings) {
  std::vector<unsigned char> data;
  auto add = [&data](DWORD value, int bytes) {
    for (int i = 0; i < bytes; ++i) data.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  add(tag, 4);
  add(0, 4);  // the length, set below
  add(version, 4);
  for (const std::wstring& text : strings) {
    for (wchar_t c : text) add(c, 2);
    add(0, 2);
  }
  SetDataLength(data, data.size() - 8);
  return data;
}

const wchar_t kWtTarget[] =
    L"C:\\Program Files\\WindowsApps\\Microsoft.WindowsTerminal_1.21.0_x64__8wekyb3d8bbwe\\wt.exe";

TEST(LauncherAliasTest, TheTargetComesFromTheAppExecLinkData) {
  const std::wstring package = L"Microsoft.WindowsTerminal_8wekyb3d8bbwe";
  const std::wstring app = package + L"!App";
  std::vector<unsigned char> cut =
      ReparseData(win32::kTagAppExecLink, 3, {package, app, kWtTarget});
  cut.resize(cut.size() - 2);  // the target's NUL
  SetDataLength(cut, cut.size() - 8);
  std::vector<unsigned char> longer =
      ReparseData(win32::kTagAppExecLink, 3, {package, app, kWtTarget});
  SetDataLength(longer, longer.size() - 8 + 2);  // beyond the data
  struct Case {
    const char* what;
    std::vector<unsigned char> data;
    const wchar_t* target;  // nullptr: none
    bool uwp;
  };
  const Case cases[] = {
      {"an alias", ReparseData(win32::kTagAppExecLink, 3, {package, app, kWtTarget, L"0"}),
       kWtTarget, false},
      {"a UWP app's", ReparseData(win32::kTagAppExecLink, 3, {package, app, kWtTarget, L"1"}),
       kWtTarget, true},
      {"without the last string", ReparseData(win32::kTagAppExecLink, 3, {package, app, kWtTarget}),
       kWtTarget, false},
      {"a symbolic link", ReparseData(0xA000000C, 3, {package, app, kWtTarget}), nullptr, false},
      {"another version", ReparseData(win32::kTagAppExecLink, 2, {package, app, kWtTarget}),
       nullptr, false},
      {"two strings", ReparseData(win32::kTagAppExecLink, 3, {package, app}), nullptr, false},
      {"an empty target", ReparseData(win32::kTagAppExecLink, 3, {package, app, L""}), nullptr,
       false},
      {"a target without its NUL", cut, nullptr, false},
      {"a length beyond the data", longer, nullptr, false},
      {"a header only", std::vector<unsigned char>(11, 0), nullptr, false},
  };
  for (const Case& c : cases) {
    wchar_t target[kTextSize] = L"unchanged";
    bool uwp = !c.uwp;
    const bool found =
        AppExecLinkTarget(c.data.data(), static_cast<DWORD>(c.data.size()), target, uwp);
    EXPECT_EQ(found, c.target != nullptr) << c.what;
    EXPECT_EQ(uwp, c.uwp) << c.what;
    if (found && c.target) {
      EXPECT_EQ(std::wstring(target), c.target) << c.what;
    }
  }
}

std::wstring BuildTreeFile(const char* linuxPath) {
  std::wstring path = L"Z:";
  for (const char* c = linuxPath; *c; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
  return path;
}

// Wine can make no App execution alias, so the decision is taken here on the
// data an alias may hold: the header of the program it names decides; where
// that cannot be read (a packaged program's files are often open only to its
// package's own processes), the application type does: a UWP app (types 1 to
// 3) has a window of its own, while a desktop program packaged (type 0) may
// be either and, as any unreadable file, counts as a console program.
TEST(LauncherAliasTest, AnAliasIsJudgedByTheProgramItNamesElseByItsType) {
  const std::wstring gui = BuildTreeFile(ZELK_PROBE_GUI);
  const std::wstring console = BuildTreeFile(ZELK_PROBE_CONSOLE);
  const std::wstring unreadable = kWtTarget;
  struct Case {
    std::wstring target;
    std::vector<std::wstring> type;  // none: the data ends after the target
    bool gui;
  };
  const Case cases[] = {
      {gui, {L"0"}, true},
      {console, {L"0"}, false},
      {gui, {L"1"}, true},
      {console, {L"1"}, false},
      {gui, {}, true},
      {unreadable, {L"0"}, false},
      {unreadable, {L"1"}, true},
      {unreadable, {L"2"}, true},
      {unreadable, {L"3"}, true},
      {unreadable, {L"4"}, false},
      {unreadable, {L"10"}, false},
      {unreadable, {L""}, false},
      {unreadable, {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> strings = {L"Package_x", L"Package_x!App", c.target};
    strings.insert(strings.end(), c.type.begin(), c.type.end());
    const std::vector<unsigned char> data = ReparseData(win32::kTagAppExecLink, 3, strings);
    bool judged = !c.gui;
    ASSERT_TRUE(JudgeAppExecLink(data.data(), static_cast<DWORD>(data.size()), judged));
    EXPECT_EQ(judged, c.gui) << testing::PrintToString(c.target) << " type "
                             << testing::PrintToString(c.type);
  }
  // A type cut off before its NUL says nothing.
  std::vector<unsigned char> cut =
      ReparseData(win32::kTagAppExecLink, 3, {L"Package_x", L"Package_x!App", unreadable, L"1"});
  cut.resize(cut.size() - 2);
  SetDataLength(cut, cut.size() - 8);
  bool judged = true;
  ASSERT_TRUE(JudgeAppExecLink(cut.data(), static_cast<DWORD>(cut.size()), judged));
  EXPECT_FALSE(judged);
  // Other data is no alias, and a file marked as a reparse point that is not
  // an alias is judged by its own header, as a symbolic link is.
  const std::vector<unsigned char> link = ReparseData(0xA000000C, 3, {L"a", L"b", gui, L"1"});
  EXPECT_FALSE(JudgeAppExecLink(link.data(), static_cast<DWORD>(link.size()), judged));
  EXPECT_TRUE(IsGuiProgram(gui.c_str(), win32::kAttributeReparsePoint));
  EXPECT_FALSE(IsGuiProgram(console.c_str(), win32::kAttributeReparsePoint));
}

const char* KindName(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::kProgram:
      return "program";
    case ProgramKind::kBatchFile:
      return "batch file";
    case ProgramKind::kRefused:
      return "refused";
  }
  return "?";
}

// Names whose kind the name alone gets wrong, beside the final path of the
// file behind them and whether it begins with "MZ". Wine opens no stream by
// its "::$DATA" name, makes up its own short names and knows no volume
// without a drive letter, so those rows stand here for Windows.
TEST(LauncherProgramKindTest, TheFileBehindTheNameDecides) {
  struct Case {
    const wchar_t* resolved;
    const wchar_t* final;  // nullptr: it cannot be had
    bool image;
    ProgramKind kind;
    const wchar_t* batchFile;  // the interpreter's, for a batch file
  };
  const ProgramKind program = ProgramKind::kProgram;
  const ProgramKind batch = ProgramKind::kBatchFile;
  const ProgramKind refused = ProgramKind::kRefused;
  const Case cases[] = {
      {L"D:\\b\\r.bat", L"\\\\?\\D:\\b\\r.bat", false, batch, L"D:\\b\\r.bat"},
      {L"D:\\b\\R.CMD", L"\\\\?\\D:\\b\\r.cmd", false, batch, L"D:\\b\\R.CMD"},
      // The file's unnamed stream is the file.
      {L"D:\\b\\r.bat::$DATA", L"\\\\?\\D:\\b\\r.bat", false, batch, L"D:\\b\\r.bat"},
      {L"D:\\b\\r.bat::$data", L"\\\\?\\D:\\b\\r.bat::$DATA", false, batch, L"D:\\b\\r.bat"},
      // A link keeps its own name; the batch file it leads to runs by it.
      {L"D:\\b\\r.cmd", L"\\\\?\\D:\\c\\s.bat", false, batch, L"D:\\b\\r.cmd"},
      // A program's name that leads to a batch file: cmd.exe judges by the
      // name it is given, so it is given the batch file's own.
      {L"D:\\b\\x.exe", L"\\\\?\\D:\\c\\s.bat", false, batch, L"D:\\c\\s.bat"},
      {L"\\\\h\\s\\x.exe", L"\\\\?\\UNC\\h\\s\\c\\t.cmd", false, batch, L"\\\\h\\s\\c\\t.cmd"},
      {L"D:\\b\\x.exe", L"\\c\\s.bat", false, refused, nullptr},  // no drive to name it by
      {L"D:\\b\\x.bat", L"\\c\\s.bat", false, batch, L"D:\\b\\x.bat"},
      // "MZ" makes a program of any name: a link or a hard link to one.
      {L"D:\\b\\x.cmd", nullptr, true, program, nullptr},
      {L"D:\\b\\x.bat::$DATA", nullptr, true, program, nullptr},
      {L"D:\\b\\x.exe", nullptr, true, program, nullptr},
      // Windows would give cmd.exe a name that leads to no batch file.
      {L"D:\\b\\x.cmd", L"\\\\?\\D:\\b\\notes.txt", false, refused, nullptr},
      {L"D:\\b\\LONGNA~1.BAT", L"\\\\?\\D:\\b\\longname.batch", false, refused, nullptr},
      {L"D:\\b\\x.txt:s.bat", L"\\\\?\\D:\\b\\x.txt:s.bat", false, refused, nullptr},
      {L"D:\\b\\x.cmd", nullptr, false, refused, nullptr},
      // Neither "MZ" nor a batch file's name: CreateProcessW says why.
      {L"D:\\b\\x.exe", L"\\\\?\\D:\\b\\x.exe", false, program, nullptr},
      {L"D:\\b\\x.exe", nullptr, false, program, nullptr},
      {L"D:\\b.bat\\x", L"\\\\?\\D:\\b.bat\\x", false, program, nullptr},
  };
  for (const Case& c : cases) {
    static wchar_t batchFile[kTextSize];
    const ProgramKind kind = KindOfFile(c.resolved, c.final, c.image, batchFile);
    const std::string what = testing::PrintToString(std::wstring(c.resolved)) + " at " +
                             (c.final ? testing::PrintToString(std::wstring(c.final)) : "?");
    EXPECT_STREQ(KindName(kind), KindName(c.kind)) << what;
    if (kind == batch && c.kind == batch) {
      EXPECT_EQ(std::wstring(batchFile), c.batchFile) << what;
    }
  }
}

// A symbolic link at `link` to `target`, relative to its folder: under Wine
// a Linux link, which Windows programs see through as through Windows' own.
bool MakeLink(const std::wstring& folder, const char* link, const char* target) {
  return RunUnixCommand({"ln", "-sfn", target, link}, folder) == 0;
}

// The same judgement on files: one open, links followed, and the reason a
// file is refused.
TEST(LauncherProgramKindTest, TheFileIsOpenedAsWindowsRunsIt) {
  const std::wstring folder = L"D:\\zelk-program-kind";
  test32::CreateDirectoryW(folder.c_str(), nullptr);
  test32::CreateDirectoryW((folder + L"\\folder.cmd").c_str(), nullptr);
  const std::wstring probe = BuildTreeFile(ZELK_PROBE_CONSOLE);
  test32::DeleteFileW((folder + L"\\hard.cmd").c_str());
  ASSERT_TRUE(test32::CreateHardLinkW((folder + L"\\hard.cmd").c_str(), probe.c_str(), nullptr));
  for (const wchar_t* name : {L"\\r.bat", L"\\notes.txt", L"\\notes.batch"}) {
    FILE* file = _wfopen((folder + name).c_str(), L"wb");
    ASSERT_TRUE(file);
    fputs("@echo off\r\n", file);
    fclose(file);
  }
  if (!MakeLink(folder, "linked.cmd", "hard.cmd") || !MakeLink(folder, "linked.exe", "r.bat") ||
      !MakeLink(folder, "notes.cmd", "notes.txt")) {
    GTEST_SKIP() << "needs Wine, to make symbolic links";
  }
  // The short name of notes.batch ends in .BAT, as the first three letters
  // of its extension.
  static wchar_t shortName[kTextSize];
  ASSERT_GT(win32::GetShortPathNameW((folder + L"\\notes.batch").c_str(), shortName, kTextSize),
            0u);
  const std::wstring shortPath = shortName;
  ASSERT_EQ(shortPath.substr(shortPath.size() - 4), L".BAT");
  struct Case {
    std::wstring path;
    ProgramKind kind;
    std::wstring batchFile;  // for a batch file
    DWORD error;             // for a refusal
  };
  const Case cases[] = {
      {folder + L"\\r.bat", ProgramKind::kBatchFile, folder + L"\\r.bat", 0},
      {folder + L"\\r.bat. .", ProgramKind::kBatchFile, folder + L"\\r.bat", 0},
      {folder + L"\\hard.cmd", ProgramKind::kProgram, L"", 0},
      {folder + L"\\linked.cmd", ProgramKind::kProgram, L"", 0},
      {folder + L"\\linked.exe", ProgramKind::kBatchFile, folder + L"\\r.bat", 0},
      {folder + L"\\notes.cmd", ProgramKind::kRefused, L"", win32::kErrorBadExeFormat},
      {shortPath, ProgramKind::kRefused, L"", win32::kErrorBadExeFormat},
      {folder + L"\\missing.cmd", ProgramKind::kRefused, L"", 2},  // ERROR_FILE_NOT_FOUND
      {folder + L"\\folder.cmd", ProgramKind::kRefused, L"", 5},   // ERROR_ACCESS_DENIED
      {folder + L"\\missing.exe", ProgramKind::kProgram, L"", 0},
  };
  for (const Case& c : cases) {
    static wchar_t batchFile[kTextSize];
    DWORD error = 0;
    const ProgramKind kind = JudgeProgramKind(c.path.c_str(), c.path.c_str(), batchFile, error);
    EXPECT_STREQ(KindName(kind), KindName(c.kind)) << testing::PrintToString(c.path);
    if (kind == ProgramKind::kBatchFile && c.kind == kind) {
      EXPECT_EQ(std::wstring(batchFile), c.batchFile) << testing::PrintToString(c.path);
    }
    if (kind == ProgramKind::kRefused) {
      EXPECT_EQ(error, c.error) << testing::PrintToString(c.path);
    }
  }
}

// A program path of MAX_PATH or more starts by its \\?\ form, which
// CreateProcessW takes as the application name on Windows; the short (8.3)
// form is only a retry. Wine refuses any application name of MAX_PATH or
// more (error 2) and so cannot show the start itself.
TEST(LauncherLongPathTest, ALongPathStartsByItsExtendedForm) {
  const std::wstring name(251, L'd');  // in C:\<name>\x.exe, 260 characters
  struct Case {
    std::wstring path;
    std::wstring file;
  };
  const Case cases[] = {
      {L"C:\\" + name + L"\\x.exe", L"\\\\?\\C:\\" + name + L"\\x.exe"},
      {L"C:/" + name + L"/x.exe", L"\\\\?\\C:\\" + name + L"\\x.exe"},
      {L"C:\\" + name + L"\\..\\" + name + L"\\x.exe", L"\\\\?\\C:\\" + name + L"\\x.exe"},
      {L"\\\\server\\share\\" + name + L"\\x.exe",
       L"\\\\?\\UNC\\server\\share\\" + name + L"\\x.exe"},
      {L"\\\\?\\C:\\" + name + L"\\x.exe", L"\\\\?\\C:\\" + name + L"\\x.exe"},
      // A device path as the manager checked it (manager/long_path_test.cpp).
      {L"\\\\.\\C:\\" + name + L"\\x.exe", L"\\\\.\\C:\\" + name + L"\\x.exe"},
      {L"C:\\" + name.substr(0, 250) + L"\\x.exe", L"C:\\" + name.substr(0, 250) + L"\\x.exe"},
  };
  for (const Case& c : cases) {
    static wchar_t file[kTextSize];
    LongPathForm(c.path.c_str(), file);
    EXPECT_EQ(std::wstring(file), c.file) << c.path.size() << " characters";
  }
}

// Where a volume keeps no short names, no form shorter than MAX_PATH exists
// and the extended form is the only start. A folder chain of names that are
// already 8.3 has no shorter form, on any volume and without relying on
// Wine's made-up short names.
TEST(LauncherLongPathTest, WithoutShortNamesThereIsNoRetry) {
  std::wstring folder = L"\\\\?\\D:\\zelk-long";
  test32::CreateDirectoryW(folder.c_str(), nullptr);
  for (int i = 0; i < 30; ++i) {
    folder += L"\\folder" + std::to_wstring(i % 10);
    test32::CreateDirectoryW(folder.c_str(), nullptr);
  }
  const std::wstring program = folder + L"\\probe.exe";
  FILE* file = _wfopen(program.c_str(), L"wb");
  ASSERT_TRUE(file);
  fclose(file);
  static wchar_t longForm[kTextSize];
  static wchar_t shortForm[kTextSize];
  LongPathForm(program.substr(4).c_str(), longForm);
  EXPECT_EQ(std::wstring(longForm), program);
  EXPECT_FALSE(ShortPathForm(longForm, shortForm))
      << testing::PrintToString(std::wstring(shortForm));
}

// A GUI program starts in its own folder while that can be a current folder:
// up to 257 characters with its backslash.
TEST(LauncherLongPathTest, AGuiProgramsFolderIsItsPathUpToTheLastSlash) {
  const std::wstring longest = L"C:\\" + std::wstring(253, L'f') + L"\\";  // 257 characters
  struct Case {
    std::wstring path;
    std::wstring folder;
  };
  const Case cases[] = {
      {L"C:\\tools\\x.exe", L"C:\\tools\\"},
      {L"C:/tools/x.exe", L"C:/tools/"},
      {L"\\\\server\\share\\x.exe", L"\\\\server\\share\\"},
      {L"x.exe", L""},
      {longest + L"x.exe", longest},
      {L"C:\\" + std::wstring(254, L'f') + L"\\x.exe", L""},
  };
  for (const Case& c : cases) {
    static wchar_t folder[kTextSize];
    OwnFolder(c.path.c_str(), folder);
    EXPECT_EQ(std::wstring(folder), c.folder) << c.path.size() << " characters";
  }
}

// A process started with `commandLine`, or nullptr.
win32::PROCESS_INFORMATION Start(std::wstring commandLine, DWORD flags = 0) {
  win32::STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  win32::PROCESS_INFORMATION process = {};
  EXPECT_TRUE(win32::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, 0, flags, nullptr,
                                    nullptr, &startup, &process));
  win32::CloseHandle(process.hThread);
  return process;
}

// The console probe of the build tree, sleeping for a minute.
win32::PROCESS_INFORMATION StartSleepingProgram(DWORD flags = 0) {
  const std::wstring probe = BuildTreeFile(ZELK_PROBE_CONSOLE);
  test32::SetEnvironmentVariableW(L"ZELK_PROBE_SLEEP", L"60");
  win32::PROCESS_INFORMATION process = Start(L"\"" + probe + L"\"", flags);
  test32::SetEnvironmentVariableW(L"ZELK_PROBE_SLEEP", nullptr);
  return process;
}

const wchar_t kMark[] = L"D:\\zelk-console-event.txt";

// This test program, running only the half below, which gives the launcher's
// handler `event` while `program` (0 for none) runs, and while `starting`
// (0 for none) is created but not yet resumed.
win32::PROCESS_INFORMATION StartHandlerRun(DWORD event, DWORD program, DWORD starting = 0) {
  wchar_t self[1024];
  test32::GetModuleFileNameW(nullptr, self, 1024);
  remove("D:\\zelk-console-event.txt");
  test32::SetEnvironmentVariableW(L"ZELK_EVENT_TEST", std::to_wstring(event).c_str());
  test32::SetEnvironmentVariableW(L"ZELK_EVENT_PROGRAM", std::to_wstring(program).c_str());
  test32::SetEnvironmentVariableW(L"ZELK_EVENT_STARTING", std::to_wstring(starting).c_str());
  win32::PROCESS_INFORMATION run =
      Start(L"\"" + std::wstring(self) +
            L"\" --gtest_also_run_disabled_tests"
            L" --gtest_filter=LauncherConsoleEventChild.DISABLED_HandlesTheEvent");
  test32::SetEnvironmentVariableW(L"ZELK_EVENT_TEST", nullptr);
  test32::SetEnvironmentVariableW(L"ZELK_EVENT_PROGRAM", nullptr);
  test32::SetEnvironmentVariableW(L"ZELK_EVENT_STARTING", nullptr);
  return run;
}

bool MarkWritten() {
  for (int attempt = 0; attempt < 600; ++attempt) {
    FILE* mark = _wfopen(kMark, L"r");
    if (mark) {
      fclose(mark);
      return true;
    }
    test32::Sleep(50);
  }
  return false;
}

DWORD EndOf(win32::PROCESS_INFORMATION& process) {
  if (win32::WaitForSingleObject(process.hProcess, 30000) != 0) {
    win32::TerminateProcess(process.hProcess, 1);
    ADD_FAILURE() << "did not end";
  }
  DWORD code = 0;
  win32::GetExitCodeProcess(process.hProcess, &code);
  win32::CloseHandle(process.hProcess);
  return code;
}

// The half that the handler ends, as it ends zelk.
TEST(LauncherConsoleEventChild, DISABLED_HandlesTheEvent) {
  const DWORD program = static_cast<DWORD>(atoi(getenv("ZELK_EVENT_PROGRAM")));
  if (program != 0) g_consoleProgram = test32::OpenProcess(test32::kSynchronize, 0, program);
  const DWORD starting = static_cast<DWORD>(atoi(getenv("ZELK_EVENT_STARTING")));
  if (starting != 0) {
    g_startingProgram =
        test32::OpenProcess(test32::kSynchronize | test32::kProcessTerminate, 0, starting);
  }
  FILE* mark = _wfopen(kMark, L"w");
  ASSERT_TRUE(mark);
  fclose(mark);
  OnConsoleEvent(static_cast<DWORD>(atoi(getenv("ZELK_EVENT_TEST"))));
  ADD_FAILURE() << "zelk goes on";
}

// Wine sends neither Ctrl+Break nor close, logoff and shutdown events, so
// the launcher's handler gets them here as Windows would give them.
TEST(LauncherConsoleEventTest, CtrlCAndCtrlBreakAreTheRunningProgramsToHandle) {
  win32::PROCESS_INFORMATION program = StartSleepingProgram();
  g_consoleProgram = program.hProcess;
  EXPECT_EQ(OnConsoleEvent(win32::kCtrlCEvent), 1);
  EXPECT_EQ(OnConsoleEvent(win32::kCtrlBreakEvent), 1);
  g_consoleProgram = nullptr;
  EXPECT_EQ(win32::WaitForSingleObject(program.hProcess, 0), test32::kWaitTimeout)
      << "the program goes on";
  win32::TerminateProcess(program.hProcess, 1);
  EndOf(program);
}

TEST(LauncherConsoleEventTest, CloseLogoffAndShutdownEndZelkOnlyAfterTheProgram) {
  for (DWORD event :
       {test32::kCtrlCloseEvent, test32::kCtrlLogoffEvent, test32::kCtrlShutdownEvent}) {
    win32::PROCESS_INFORMATION program = StartSleepingProgram();
    win32::PROCESS_INFORMATION run = StartHandlerRun(event, program.dwProcessId);
    ASSERT_TRUE(MarkWritten()) << "event " << event;
    EXPECT_EQ(win32::WaitForSingleObject(run.hProcess, 1000), test32::kWaitTimeout)
        << "zelk waits for the program at event " << event;
    win32::TerminateProcess(program.hProcess, 1);
    EndOf(program);
    EXPECT_EQ(EndOf(run), win32::kStatusControlCExit) << "then ends, at event " << event;
  }
}

// Wine cannot give an event in the instant between the program's creation
// and its resumption, so the handler gets one here with a program created
// suspended and in no job: that program ends with zelk at once, also where
// zelk already counts it as the program it waits for.
TEST(LauncherConsoleEventTest, AProgramNeverResumedEndsWithZelk) {
  for (DWORD event : {win32::kCtrlCEvent, win32::kCtrlBreakEvent, test32::kCtrlCloseEvent}) {
    for (bool waitedFor : {false, true}) {
      win32::PROCESS_INFORMATION program = StartSleepingProgram(win32::kCreateSuspended);
      win32::PROCESS_INFORMATION run =
          StartHandlerRun(event, waitedFor ? program.dwProcessId : 0, program.dwProcessId);
      EXPECT_EQ(EndOf(run), win32::kStatusControlCExit) << "event " << event;
      EXPECT_EQ(win32::WaitForSingleObject(program.hProcess, 10000), 0u)
          << "the program ends, at event " << event << (waitedFor ? ", waited for" : "");
      win32::TerminateProcess(program.hProcess, 1);
      EndOf(program);
    }
  }
}

TEST(LauncherConsoleEventTest, WithoutAProgramEveryEventEndsZelkAtOnce) {
  for (DWORD event : {win32::kCtrlCEvent, win32::kCtrlBreakEvent, test32::kCtrlCloseEvent}) {
    win32::PROCESS_INFORMATION run = StartHandlerRun(event, 0);
    EXPECT_EQ(EndOf(run), win32::kStatusControlCExit) << "event " << event;
  }
}

const wchar_t kOutOfMemoryOutput[] = L"D:\\zelk-launcher-out-of-memory.txt";

// The half that runs zelk, its argument (if any) from ZELK_OOM_NAME, with the
// table's lookup out of memory and its output into a file; it ends as zelk
// ends, so that nothing else is written there.
TEST(LauncherOutOfMemoryChild, DISABLED_RunsOutOfMemory) {
  g_fuzzyFindFails = true;
  ASSERT_TRUE(_wfreopen(kOutOfMemoryOutput, L"wb", stdout));
  std::wstring name = _wgetenv(L"ZELK_OOM_NAME");
  wchar_t zelk[] = L"zelk";
  std::vector<wchar_t*> argv = {zelk};
  if (!name.empty()) argv.push_back(&name[0]);
  argv.push_back(nullptr);
  const int code = ZelkMain(static_cast<int>(argv.size()) - 1, argv.data());
  fflush(stdout);
  std::_Exit(code);
}

// Out of memory, as the generated lookups are when their vector cannot
// grow, zelk ends with the programs' one line and exit code 1, after what
// it had printed.
TEST(LauncherOutOfMemoryTest, ARunOutOfMemoryEndsWithOneLine) {
  struct Case {
    const wchar_t* name;
    std::string output;
  };
  const Case cases[] = {
      {L"", "\n已注册 1 个程序:\n\n内存不足，操作未完成。\n"},
      {L"fo", "内存不足，操作未完成。\n"},
  };
  wchar_t self[1024];
  test32::GetModuleFileNameW(nullptr, self, 1024);
  for (const Case& c : cases) {
    _wremove(kOutOfMemoryOutput);
    test32::SetEnvironmentVariableW(L"ZELK_OOM_NAME", c.name);
    win32::PROCESS_INFORMATION run =
        Start(L"\"" + std::wstring(self) +
              L"\" --gtest_also_run_disabled_tests"
              L" --gtest_filter=LauncherOutOfMemoryChild.DISABLED_RunsOutOfMemory");
    test32::SetEnvironmentVariableW(L"ZELK_OOM_NAME", nullptr);
    EXPECT_EQ(EndOf(run), 1u) << testing::PrintToString(std::wstring(c.name));
    std::string output;
    FILE* in = _wfopen(kOutOfMemoryOutput, L"rb");
    ASSERT_TRUE(in);
    for (int byte = fgetc(in); byte != EOF; byte = fgetc(in)) output += static_cast<char>(byte);
    fclose(in);
    EXPECT_EQ(output, c.output) << testing::PrintToString(std::wstring(c.name));
  }
}

}  // namespace
