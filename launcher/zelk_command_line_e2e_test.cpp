// What reaches the program zelk starts: the text after the name exactly as
// typed, compared run by run with the same program started straight with
// the same text; a batch file's arguments through the command interpreter's
// pass; the longest command line; the system's reason with its insert.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base_dir.h"
#include "data_source.h"
#include "e2e_support.h"
#include "manager_paths.h"
#include "process_start.h"
#include "program_map.h"
#include "rebuild.h"
#include "unix_command.h"
#include "utf8.h"
#include "zelk_arguments_test_support.h"
#include "zelk_e2e_test_support.h"

namespace {

const std::wstring kZelk = std::wstring(kBaseDir) + L"\\zelk.exe";
const std::wstring kDir = L"D:\\zelk-command-line-test";
const std::wstring kConsoleProbe = kDir + L"\\命令 行\\probe_console.exe";
const std::wstring kGuiProbe = kDir + L"\\图形 界面\\probe_gui.exe";
const std::wstring kBatch = kDir + L"\\批处理 文件\\record.cmd";
const std::wstring kPlainBatch = kDir + L"\\批处理 文件\\plain.cmd";
const std::wstring kNotAProgram = kDir + L"\\百分 %1 %2\\not-a-program.exe";
const std::wstring kLinks = kDir + L"\\链接 文件";
const std::wstring kHardLinkedProgram = kLinks + L"\\hard-program.cmd";
const std::wstring kLinkedProgram = kLinks + L"\\linked-program.cmd";
const std::wstring kLinkedBatch = kLinks + L"\\linked-batch.exe";
const std::wstring kLinkedText = kLinks + L"\\linked-text.cmd";
const std::wstring kOut = kDir + L"\\out";
const std::wstring kInjected = kDir + L"\\injected.txt";

// What the probe was given, as it wrote it under ZELK_PROBE_ARGS.
struct Given {
  std::wstring raw;
  std::vector<std::wstring> shell;    // CommandLineToArgvW
  std::vector<std::wstring> runtime;  // the C runtime's argv
  bool operator==(const Given& other) const {
    return raw == other.raw && shell == other.shell && runtime == other.runtime;
  }
};

// Units as the probe wrote them, lone surrogates included.
std::wstring ReadUtf16(const std::wstring& path) {
  const std::string bytes = ReadFileBytes(path);
  std::wstring text(bytes.size() / 2, L'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

bool ReadGiven(const std::wstring& path, Given& given) {
  const std::wstring text = ReadUtf16(path);
  size_t at = 0;
  auto next = [&](std::wstring& piece) {
    const size_t end = text.find(L'\0', at);
    if (end == std::wstring::npos) return false;
    piece = text.substr(at, end - at);
    at = end + 1;
    return true;
  };
  auto list = [&](std::vector<std::wstring>& items) {
    std::wstring count;
    if (!next(count)) return false;
    items.resize(static_cast<size_t>(_wtoi(count.c_str())));
    for (std::wstring& item : items) {
      if (!next(item)) return false;
    }
    return true;
  };
  return next(given.raw) && list(given.shell) && list(given.runtime);
}

// The environment with ZELK_PROBE_ARGS set to `file`, as a block.
std::wstring EnvironmentWith(const std::wstring& file) {
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
    if (_wcsnicmp(entry, L"ZELK_PROBE_", 11) != 0) block += std::wstring(entry) + L'\0';
  }
  FreeEnvironmentStringsW(strings);
  return block + L"ZELK_PROBE_ARGS=" + file + L'\0' + L'\0';
}

// One start of `program` with `line`; what the probe was given goes to `out`.
struct ProgramRun {
  const wchar_t* program;
  std::wstring line;
  std::wstring out;
  DWORD code = 0xFFFFFFFF;
};

// Starts them several at a time, output thrown away, and waits for each.
void RunAll(std::vector<ProgramRun>& runs) {
  const size_t kAtOnce = 12;
  HANDLE nul = OpenInheritable(L"NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  for (size_t first = 0; first < runs.size(); first += kAtOnce) {
    std::vector<HANDLE> processes;
    for (size_t i = first; i < runs.size() && i < first + kAtOnce; ++i) {
      ProgramRun& run = runs[i];
      DeleteFileW(run.out.c_str());
      std::wstring environment = EnvironmentWith(run.out);
      STARTUPINFOW startup = WithStandardHandles(nul, nul, nul);
      PROCESS_INFORMATION process = {};
      if (!StartChildProcess(run.program, run.line, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                             &environment[0], startup, process)) {
        ADD_FAILURE() << "cannot start " << ToUtf8(run.line) << ", error " << GetLastError();
        processes.push_back(nullptr);
        continue;
      }
      CloseHandle(process.hThread);
      processes.push_back(process.hProcess);
    }
    for (size_t i = 0; i < processes.size(); ++i) {
      if (!processes[i]) continue;
      if (WaitForSingleObject(processes[i], 60000) != WAIT_OBJECT_0) {
        TerminateProcess(processes[i], 99);
        ADD_FAILURE() << "did not end: " << ToUtf8(runs[first + i].line);
      }
      GetExitCodeProcess(processes[i], &runs[first + i].code);
      CloseHandle(processes[i]);
    }
  }
  CloseHandle(nul);
}

std::string Visible(const std::wstring& text) {
  std::string shown;
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char code[12];
      snprintf(code, sizeof(code), "<%X>", static_cast<unsigned>(c));
      shown += code;
    }
  }
  return shown;
}

// Pieces of typed text that the rules of quotes and backslashes treat apart.
const wchar_t* const kPieces[] = {
    L"a",        L"7",      L" ",    L"  ",     L"\t",     L"\"", L"\"\"", L"\"\"\"",
    L"\\",       L"\\\\",   L"\\\"", L"\\\\\"", L"\\\\\\", L"新", L"参数", L"\U0001F600",
    L"\xD800",   L"\xDC00", L"&",    L"^",      L"%PATH%", L"*",  L"-h",   L"--wait",
    L"/select,", L"PROP=",  L"\n",   L"\x01",   L"'",
};

std::wstring RandomTail(std::mt19937& random) {
  std::wstring tail;
  const size_t count = random() % 12;
  for (size_t i = 0; i < count; ++i)
    tail += kPieces[random() % (sizeof(kPieces) / sizeof(*kPieces))];
  // The tail is what follows the name's blanks: it cannot begin with one.
  const size_t start = tail.find_first_not_of(L" \t");
  return start == std::wstring::npos ? L"" : tail.substr(start);
}

// How zelk and the name may be typed before the tail, for each kind of start.
struct Start {
  const wchar_t* before;  // what comes between zelk's program name and the tail
  const std::wstring* program;
};

const Start kStarts[] = {
    {L" probe ", &kConsoleProbe},
    {L"\tPROBE\t ", &kConsoleProbe},
    {L" \"probe\" ", &kConsoleProbe},
    {L" pr\"ob\"e  ", &kConsoleProbe},
    {L" 编辑 ", &kConsoleProbe},
    {L"  \"器-新\"\t", &kConsoleProbe},
    {L" --wait probe-gui ", &kGuiProbe},
    {L" \"--wait\" \"probe-gui\" ", &kGuiProbe},
    {L" --wa\"it\" probe ", &kConsoleProbe},
};

// zelk's own program name as a shell or program may write it.
const wchar_t* const kZelkNames[] = {
    L"\"D:\\desktop\\系统工具\\tovrik\\zelk.exe\"",
    L"D:\\desktop\\系统工具\\tovrik\\zelk.exe",
    L"\"D:\\desktop\\系统工具\\tovrik\"\\zelk.exe",
};

// A symbolic link at `link` to `target`, a path relative to the link's
// folder. Under Wine a Linux link, which Windows programs see through as
// Windows sees through its own.
bool MakeSymbolicLink(const std::wstring& link, const std::wstring& target) {
  const size_t slash = link.rfind(L'\\');
  std::string unixTarget = ToUtf8(target);
  for (char& c : unixTarget) {
    if (c == '\\') c = '/';
  }
  if (RunUnixCommand({"ln", "-sfn", unixTarget, ToUtf8(link.substr(slash + 1))},
                     link.substr(0, slash)) == 0) {
    return true;
  }
  DeleteFileW(link.c_str());
  return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
}

class CommandLineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetBaseDir();
    CreateDirectoryW(kDir.c_str(), nullptr);
    CreateDirectoryW(kOut.c_str(), nullptr);
    CopyFromBuildTree(ZELK_PROBE_CONSOLE, kConsoleProbe);
    CopyFromBuildTree(ZELK_PROBE_GUI, kGuiProbe);
    CreateDirectoryW((kDir + L"\\百分 %1 %2").c_str(), nullptr);
    WriteFileBytes(kNotAProgram, "echo not a program\r\n");
    // Records %* and its first arguments through the probe, reading them
    // only after its own lines are parsed, so that nothing in them runs here.
    CreateDirectoryW((kDir + L"\\批处理 文件").c_str(), nullptr);
    WriteFileBytes(kBatch,
                   "@echo off\r\n"
                   "setlocal DisableDelayedExpansion\r\n"
                   "set \"all=%*\"\r\n"
                   "set \"a1=%1\"\r\n"
                   "set \"a2=%2\"\r\n"
                   "set \"a3=%3\"\r\n"
                   "set \"a4=%4\"\r\n"
                   "setlocal EnableDelayedExpansion\r\n"
                   "\"%ZELK_BATCH_PROBE%\" {!all!} [!a1!] [!a2!] [!a3!] [!a4!]\r\n");
    // Passes its arguments on in its own line, as batch files commonly do.
    WriteFileBytes(kPlainBatch, "@\"%ZELK_BATCH_PROBE%\" %*\r\n");
    // Names that say "batch file" or "program" against what they link to.
    CreateDirectoryW(kLinks.c_str(), nullptr);
    DeleteFileW(kHardLinkedProgram.c_str());
    ASSERT_TRUE(CreateHardLinkW(kHardLinkedProgram.c_str(), kConsoleProbe.c_str(), nullptr));
    WriteFileBytes(kLinks + L"\\commands.txt", "@echo>\"" + ToUtf8(kInjected) + "\"\r\n");
    ASSERT_TRUE(MakeSymbolicLink(kLinkedProgram, L"..\\命令 行\\probe_console.exe"));
    ASSERT_TRUE(MakeSymbolicLink(kLinkedBatch, L"..\\批处理 文件\\record.cmd"));
    ASSERT_TRUE(MakeSymbolicLink(kLinkedText, L"commands.txt"));
    const ProgramMap map = {
        {L"probe", kConsoleProbe},
        {L"probe-gui", kGuiProbe},
        {L"编辑器-新版", kConsoleProbe},
        {L"notexe", kNotAProgram},
        {L"batch", kBatch},
        {L"batch-dot", kBatch + L"."},
        {L"batch-blank", kBatch + L" . "},
        {L"batch-plain", kPlainBatch},
        {L"hard-program", kHardLinkedProgram},
        {L"linked-program", kLinkedProgram},
        {L"linked-batch", kLinkedBatch},
        {L"linked-text", kLinkedText},
    };
    ASSERT_TRUE(WriteDataSource(kDataSourceFile, map));
    DeleteFileW(kZelk.c_str());
    ASSERT_TRUE(RebuildLauncher()) << "the launcher does not compile";
  }

  void SetUp() override { ASSERT_TRUE(FileExists(kZelk)) << "no launcher to test"; }

  void TearDown() override {
    SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", nullptr);
    SetEnvironmentVariableW(L"ZELK_BATCH_PROBE", nullptr);
  }
};

// The two differential tests start thousands of programs; a suite of their
// own gives them a ctest entry of their own.
class CommandLineDifferentialTest : public CommandLineTest {};

// Each generated tail through zelk, by every kind of start in turn, and
// straight into the same program: the program is given the same raw text,
// and so reads the same arguments both ways.
TEST_F(CommandLineDifferentialTest, TheTailArrivesAsTypedAsInAStraightStart) {
  std::mt19937 random(14);
  const size_t kTails = 600;
  std::vector<ProgramRun> throughZelk, straight;
  for (size_t i = 0; i < kTails; ++i) {
    const std::wstring tail = RandomTail(random);
    const Start& start = kStarts[i % (sizeof(kStarts) / sizeof(*kStarts))];
    const wchar_t* name = kZelkNames[(i / 9) % (sizeof(kZelkNames) / sizeof(*kZelkNames))];
    const std::wstring id = std::to_wstring(i);
    throughZelk.push_back(
        {kZelk.c_str(), name + std::wstring(start.before) + tail, kOut + L"\\z" + id + L".bin"});
    straight.push_back({start.program->c_str(),
                        L"\"" + *start.program + L"\"" + (tail.empty() ? L"" : L" " + tail),
                        kOut + L"\\s" + id + L".bin"});
  }
  RunAll(throughZelk);
  RunAll(straight);
  size_t failures = 0;
  for (size_t i = 0; i < kTails && failures < 10; ++i) {
    Given viaZelk, direct;
    const bool read = ReadGiven(throughZelk[i].out, viaZelk) && ReadGiven(straight[i].out, direct);
    EXPECT_TRUE(read) << "no report for " << Visible(throughZelk[i].line);
    EXPECT_EQ(throughZelk[i].code, 0u) << Visible(throughZelk[i].line);
    EXPECT_TRUE(!read || viaZelk == direct)
        << "through zelk: " << Visible(throughZelk[i].line)
        << "\nthe program got: " << Visible(viaZelk.raw) << "\nstraight: " << Visible(direct.raw);
    if (!read || !(viaZelk == direct)) ++failures;
  }
}

// zelk's reading of generated command lines, program names of many forms
// included, against the C runtime's own argv for the same line: the same
// arguments, and after any of them, a tail that reads as the rest.
TEST_F(CommandLineDifferentialTest, ZelkReadsItsCommandLineAsTheRuntimeDoes) {
  const wchar_t* const names[] = {
      L"\"D:\\a b\\p.exe\"", L"D:\\p.exe",      L"\"D:\\a b\"\\p.exe", L"p\"a b\"q", L"\"\"",
      L"新\\程序.exe",       L"\"D:\\p.exe\"x",
  };
  std::mt19937 random(41);
  const size_t kLines = 1000;
  std::vector<ProgramRun> runs;
  for (size_t i = 0; i < kLines; ++i) {
    std::wstring line = names[i % (sizeof(names) / sizeof(*names))];
    line += (i % 5 == 0 ? L"\t" : L" ") + RandomTail(random) + L" " + RandomTail(random);
    runs.push_back({kConsoleProbe.c_str(), line, kOut + L"\\r" + std::to_wstring(i) + L".bin"});
  }
  RunAll(runs);
  size_t failures = 0;
  for (size_t i = 0; i < kLines && failures < 10; ++i) {
    Given given;
    ASSERT_TRUE(ReadGiven(runs[i].out, given)) << Visible(runs[i].line);
    const std::vector<std::wstring>& runtime = given.runtime;
    bool same = ZelkArguments(runs[i].line) == runtime;
    EXPECT_TRUE(same) << Visible(runs[i].line);
    for (size_t k = 1; same && k < runtime.size(); ++k) {
      std::vector<std::wstring> rest = ZelkArguments(L"x " + ZelkTail(runs[i].line, int(k)));
      rest.erase(rest.begin());
      same = rest == std::vector<std::wstring>(runtime.begin() + int(k) + 1, runtime.end());
      EXPECT_TRUE(same) << Visible(runs[i].line) << "\nafter argument " << k;
    }
    if (!same) ++failures;
  }
}

// Command lines that programs read themselves, written as a user types them.
TEST_F(CommandLineTest, TextThatProgramsParseThemselvesStaysAsTyped) {
  const wchar_t* const tails[] = {
      L"/select,\"C:\\a b\\c.txt\"",
      L"/i x.msi PROP=\"a b\" /qn",
      L"/c \"\"C:\\x y\\t.exe\" \"a b\"\"",
      L"\"a \"\"quoted\"\" word\" \"\"\"\" end",
      L"\"ends in a blank \" \"\" \t trailing  \t",
  };
  std::vector<ProgramRun> runs;
  for (const wchar_t* tail : tails) {
    runs.push_back({kZelk.c_str(), L"zelk probe " + std::wstring(tail),
                    kOut + L"\\t" + std::to_wstring(runs.size()) + L".bin"});
  }
  RunAll(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    Given given;
    ASSERT_TRUE(ReadGiven(runs[i].out, given)) << Visible(runs[i].line);
    EXPECT_EQ(given.raw, L"\"" + kConsoleProbe + L"\" " + tails[i]) << Visible(runs[i].line);
  }
}

using zelk_e2e::SystemText;

// The limit counts the terminating NUL: 32,766 characters is the most.
TEST_F(CommandLineTest, TheLongestCommandLineArrivesWholeAndOneMoreIsRefused) {
  const size_t fixed = kConsoleProbe.size() + 3;  // the quoted path and one blank
  const std::wstring longest(32766 - fixed, L'x');
  SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", (kOut + L"\\long.bin").c_str());
  DeleteFileW((kOut + L"\\long.bin").c_str());
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" probe " + longest, "", output), 0);
  Given given;
  ASSERT_TRUE(ReadGiven(kOut + L"\\long.bin", given));
  EXPECT_EQ(given.raw.size(), 32766u);
  EXPECT_TRUE(given.raw == L"\"" + kConsoleProbe + L"\" " + longest);

  DeleteFileW((kOut + L"\\long.bin").c_str());
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" probe " + longest + L"x", "", output), 1);
  EXPECT_TRUE(output == Crlf("无法启动: " + ToUtf8(kConsoleProbe) + "\n原因: " +
                             SystemText(ERROR_FILENAME_EXCED_RANGE) + " (错误: 206)\n"))
      << output.substr(0, 200);
  EXPECT_FALSE(FileExists(kOut + L"\\long.bin")) << "the program must not start";
}

// "%1 is not a valid Win32 application." names the program; the path's own
// "%1 %2" is not read as inserts.
TEST_F(CommandLineTest, TheSystemsReasonNamesTheProgram) {
  std::string reason = SystemText(ERROR_BAD_EXE_FORMAT);
  const size_t insert = reason.find("%1");
  ASSERT_NE(insert, std::string::npos) << reason;
  reason.replace(insert, 2, ToUtf8(kNotAProgram));
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" notexe", "", output), 1);
  EXPECT_EQ(output,
            Crlf("无法启动: " + ToUtf8(kNotAProgram) + "\n原因: " + reason + " (错误: 193)\n"));
}

// A batch file gets the tail as its %* and its arguments as when the tail is
// typed after it at the prompt; nothing of the tail runs as a command.
TEST_F(CommandLineTest, ABatchFileGetsTheTailAsItsArgumentsAndRunsNothingOfIt) {
  const std::wstring injected = L"a&echo>" + kInjected;
  struct Case {
    std::wstring tail;
    std::vector<std::wstring> arguments;  // %1 to %4
  };
  const Case cases[] = {
      {injected, {injected, L"", L"", L""}},
      {L"x|y <in >out (p) ^caret 新 \U0001F600", {L"x|y", L"<in", L">out", L"(p)"}},
      {L"\"a b\" \"\" c;d,e=f", {L"\"a b\"", L"\"\"", L"c", L"d"}},
      {L"2>&1 || a,b", {L"2>&1", L"||", L"a", L"b"}},
      {L"", {L"", L"", L"", L""}},
  };
  SetEnvironmentVariableW(L"ZELK_BATCH_PROBE", kConsoleProbe.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", (kOut + L"\\batch.bin").c_str());
  for (const Case& c : cases) {
    DeleteFileW(kInjected.c_str());
    DeleteFileW((kOut + L"\\batch.bin").c_str());
    std::string output;
    EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" batch " + c.tail, "", output), 0)
        << ToUtf8(c.tail) << "\n"
        << output;
    Given given;
    ASSERT_TRUE(ReadGiven(kOut + L"\\batch.bin", given)) << ToUtf8(c.tail);
    std::wstring expected = L"\"" + kConsoleProbe + L"\" {" + c.tail + L"}";
    for (const std::wstring& argument : c.arguments) expected += L" [" + argument + L"]";
    EXPECT_EQ(given.raw, expected) << ToUtf8(c.tail);
    EXPECT_FALSE(FileExists(kInjected)) << "a command of the tail ran: " << ToUtf8(c.tail);
  }
}

// What the interpreter's pass would change or run however it is escaped.
TEST_F(CommandLineTest, ABatchFileRefusesATailThatCannotPassSafely) {
  SetEnvironmentVariableW(L"ZELK_BATCH_PROBE", kConsoleProbe.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", (kOut + L"\\refused.bin").c_str());
  const std::string refusal = "无法把参数安全地传给批处理文件: " + ToUtf8(kBatch) +
                              "\n原因: 命令解释器会展开参数中的 %...% 或在换行处截断。\n";
  for (const wchar_t* tail : {L"%PATH%", L"\"%OS%\"", L"50% or 60%", L"a\nb", L"a\rb"}) {
    DeleteFileW((kOut + L"\\refused.bin").c_str());
    std::string output;
    EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" batch " + tail, "", output), 1)
        << Visible(tail);
    EXPECT_EQ(output, Crlf(refusal)) << Visible(tail);
    EXPECT_FALSE(FileExists(kOut + L"\\refused.bin")) << "the batch file ran: " << Visible(tail);
  }
}

// Without delayed expansion, which the interpreter's start turns off, the
// tail's !NAME! reaches the batch file and its own lines as typed. Wine's
// cmd.exe reads no registry setting that could turn it on; Windows' does.
TEST_F(CommandLineTest, ExclamationMarksReachABatchFileAsTyped) {
  const std::wstring tail = L"!x! !PATH! a!b!c \"!OS! &\"";
  SetEnvironmentVariableW(L"ZELK_BATCH_PROBE", kConsoleProbe.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", (kOut + L"\\plain.bin").c_str());
  DeleteFileW((kOut + L"\\plain.bin").c_str());
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" batch-plain " + tail, "", output), 0) << output;
  Given given;
  ASSERT_TRUE(ReadGiven(kOut + L"\\plain.bin", given));
  EXPECT_EQ(given.raw, L"\"" + kConsoleProbe + L"\" " + tail);
}

// Windows runs "record.cmd." and "record.cmd . " as record.cmd: a batch
// file, whose tail is escaped as one.
TEST_F(CommandLineTest, ABatchFileNamedWithTrailingDotsOrBlanksIsOne) {
  const std::wstring injected = L"a&echo>" + kInjected;
  SetEnvironmentVariableW(L"ZELK_BATCH_PROBE", kConsoleProbe.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", (kOut + L"\\trailing.bin").c_str());
  for (const wchar_t* name : {L"batch-dot", L"batch-blank"}) {
    DeleteFileW(kInjected.c_str());
    DeleteFileW((kOut + L"\\trailing.bin").c_str());
    std::string output;
    EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" " + name + L" " + injected, "", output), 0)
        << ToUtf8(name) << "\n"
        << output;
    Given given;
    EXPECT_TRUE(ReadGiven(kOut + L"\\trailing.bin", given)) << ToUtf8(name);
    EXPECT_EQ(given.raw,
              L"\"" + kConsoleProbe + L"\" {" + injected + L"} [" + injected + L"] [] [] []")
        << ToUtf8(name);
    EXPECT_FALSE(FileExists(kInjected)) << "a command of the tail ran: " << ToUtf8(name);
  }
}

// The file that Windows runs decides, never the name alone: a .cmd that is
// a program starts as one, a program's name linked to a batch file runs it
// as a batch file, its tail escaped, and a .cmd linked to a file that is
// neither is refused as a file that Windows cannot run.
TEST_F(CommandLineTest, TheKindComesFromTheFileWindowsRunsNotItsName) {
  const std::wstring injected = L"a&echo>" + kInjected;
  std::string notAProgram = SystemText(ERROR_BAD_EXE_FORMAT);
  notAProgram.replace(notAProgram.find("%1"), 2, ToUtf8(kLinkedText));
  struct Case {
    const wchar_t* name;
    std::wstring raw;     // the probe's command line; empty: nothing runs
    std::string refusal;  // what zelk says when nothing runs
  };
  const Case cases[] = {
      {L"hard-program", L"\"" + kHardLinkedProgram + L"\" " + injected, ""},
      {L"linked-program", L"\"" + kLinkedProgram + L"\" " + injected, ""},
      {L"linked-batch",
       L"\"" + kConsoleProbe + L"\" {" + injected + L"} [" + injected + L"] [] [] []", ""},
      {L"linked-text", L"",
       "无法启动: " + ToUtf8(kLinkedText) + "\n原因: " + notAProgram + " (错误: 193)\n"},
  };
  SetEnvironmentVariableW(L"ZELK_BATCH_PROBE", kConsoleProbe.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", (kOut + L"\\kind.bin").c_str());
  for (const Case& c : cases) {
    DeleteFileW(kInjected.c_str());
    DeleteFileW((kOut + L"\\kind.bin").c_str());
    std::string output;
    EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" " + c.name + L" " + injected, "", output),
              c.raw.empty() ? 1 : 0)
        << ToUtf8(c.name);
    if (c.raw.empty()) {
      EXPECT_EQ(output, Crlf(c.refusal)) << ToUtf8(c.name);
    }
    Given given;
    EXPECT_EQ(ReadGiven(kOut + L"\\kind.bin", given), !c.raw.empty()) << ToUtf8(c.name);
    EXPECT_EQ(given.raw, c.raw) << ToUtf8(c.name);
    EXPECT_FALSE(FileExists(kInjected)) << "a command ran: " << ToUtf8(c.name);
  }
}

// cmd.exe runs nothing of a line over 8,191 characters: zelk refuses such a
// line as any line too long to start, and the batch file does not run.
TEST_F(CommandLineTest, ALineTooLongForTheInterpreterIsRefused) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring start =
      L"\"" + std::wstring(system) + L"\\cmd.exe\" /d /e:on /v:off /s /c \"\"" + kBatch + L"\" ";
  const std::wstring over(8191 - start.size(), L'x');  // one more with the closing quote
  SetEnvironmentVariableW(L"ZELK_BATCH_PROBE", kConsoleProbe.c_str());
  SetEnvironmentVariableW(L"ZELK_PROBE_ARGS", (kOut + L"\\too-long.bin").c_str());
  DeleteFileW((kOut + L"\\too-long.bin").c_str());
  std::string output;
  EXPECT_EQ(RunProgram(InBaseDir(L"zelk.exe") + L" batch " + over, "", output), 1);
  EXPECT_EQ(output, Crlf("无法启动: " + ToUtf8(kBatch) +
                         "\n原因: " + SystemText(ERROR_FILENAME_EXCED_RANGE) + " (错误: 206)\n"));
  EXPECT_FALSE(FileExists(kOut + L"\\too-long.bin")) << "the batch file ran";
}

}  // namespace

namespace zelk_e2e {
namespace {

TEST_F(LauncherTest, PassesArgumentsOnUnchanged) {
  // zelk's own command line as typed, and the arguments it stands for.
  const std::wstring typed =
      L" probe plain \"with space\" \"\" \"quote\\\"inside\" trailing\\ \"ends in\\\\\" "
      L"\\\\server\\share\\ back\\\\\\\"slash \"tab\there\" 新 \"新 参数\" * ?.txt %PATH% a&b|c ^ "
      L"-h --wait \"line\nfeed\"";
  const std::vector<std::string> received = {"plain",
                                             "with space",
                                             "",
                                             "quote\"inside",
                                             "trailing\\",
                                             "ends in\\",
                                             "\\\\server\\share\\",
                                             "back\\\"slash",
                                             "tab\there",
                                             "新",
                                             "新 参数",
                                             "*",
                                             "?.txt",
                                             "%PATH%",
                                             "a&b|c",
                                             "^",
                                             "-h",
                                             "--wait",
                                             "line\nfeed"};
  std::string output;
  EXPECT_EQ(RunZelk(typed, output), 0);
  EXPECT_EQ(output, Crlf(ProbeReport(kWorkDir, kConsoleProbe, received)));
}

}  // namespace
}  // namespace zelk_e2e
