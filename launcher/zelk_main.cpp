// zelk: starts a registered program by name, or lists them all. The table
// comes from the generated zelk_data.cpp. A console program runs in the
// current folder and console, inside a job that ends it if zelk is killed,
// and its exit code becomes zelk's; a GUI program starts detached in its own
// folder, unless --wait asks for its exit code. Messages are UTF-8; the
// console's output code page is the user's again before any program starts.
//
// Every add and remove recompiles this file, so it includes nothing beyond
// the table's header and <cstdio>: the few Win32 calls are declared below
// instead of through <windows.h>, which alone costs over a second.
#include <cstdio>

#define ZELK_MAIN_SOURCE
#include "zelk_data.h"

// The Win32 types, values and calls used here, as <windows.h> has them for
// 64-bit Windows.
namespace win32 {

typedef void* HANDLE;
typedef unsigned long DWORD;
typedef int BOOL;
typedef unsigned short WORD;
typedef unsigned long long SIZE_T;

struct STARTUPINFOW {
  DWORD cb;
  wchar_t* lpReserved;
  wchar_t* lpDesktop;
  wchar_t* lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  unsigned char* lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

struct JOBOBJECT_EXTENDED_LIMIT_INFORMATION {
  long long PerProcessUserTimeLimit;
  long long PerJobUserTimeLimit;
  DWORD LimitFlags;
  SIZE_T MinimumWorkingSetSize;
  SIZE_T MaximumWorkingSetSize;
  DWORD ActiveProcessLimit;
  SIZE_T Affinity;
  DWORD PriorityClass;
  DWORD SchedulingClass;
  unsigned long long IoCounters[6];
  SIZE_T ProcessMemoryLimit, JobMemoryLimit, PeakProcessMemoryUsed, PeakJobMemoryUsed;
};

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  DWORD fMask;
  HANDLE hwnd;
  const wchar_t* lpVerb;
  const wchar_t* lpFile;
  const wchar_t* lpParameters;
  const wchar_t* lpDirectory;
  int nShow;
  HANDLE hInstApp;
  void* lpIDList;
  const wchar_t* lpClass;
  HANDLE hkeyClass;
  DWORD dwHotKey;
  HANDLE hIconOrMonitor;
  HANDLE hProcess;
};

static_assert(sizeof(STARTUPINFOW) == 104 && sizeof(PROCESS_INFORMATION) == 24 &&
                  sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 144 &&
                  sizeof(SHELLEXECUTEINFOW) == 112,
              "the layouts of 64-bit Windows");

const DWORD kInfinite = 0xFFFFFFFF;
const DWORD kInvalidAttributes = 0xFFFFFFFF;
const DWORD kCreateSuspended = 0x00000004;
const DWORD kErrorElevationRequired = 740;
const DWORD kErrorCommandLineTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE, as CreateProcessW says
const int kJobObjectExtendedLimitInformation = 9;
const DWORD kJobKillOnClose = 0x00002000;
const DWORD kGenericRead = 0x80000000;
const DWORD kShareAll = 0x00000007;
const DWORD kOpenExisting = 3;
const DWORD kFormatFromSystem = 0x00001000 | 0x00000200;  // ignoring inserts
const DWORD kSeeNoCloseProcess = 0x00000040, kSeeNoAsync = 0x00000100, kSeeNoUi = 0x00000400;
const int kShowNormal = 1;
const unsigned kUtf8 = 65001;

extern "C" {
__declspec(dllimport) unsigned __stdcall GetConsoleOutputCP();
__declspec(dllimport) BOOL __stdcall SetConsoleOutputCP(unsigned codePage);
__declspec(dllimport) BOOL __stdcall SetConsoleCtrlHandler(void* handler, BOOL add);
__declspec(dllimport) BOOL
    __stdcall CreateProcessW(const wchar_t* application, wchar_t* commandLine,
                             void* processAttributes, void* threadAttributes, BOOL inheritHandles,
                             DWORD flags, void* environment, const wchar_t* directory,
                             STARTUPINFOW* startup, PROCESS_INFORMATION* process);
__declspec(dllimport) DWORD __stdcall ResumeThread(HANDLE thread);
__declspec(dllimport) DWORD __stdcall WaitForSingleObject(HANDLE handle, DWORD milliseconds);
__declspec(dllimport) BOOL __stdcall GetExitCodeProcess(HANDLE process, DWORD* code);
__declspec(dllimport) BOOL __stdcall CloseHandle(HANDLE handle);
__declspec(dllimport) DWORD __stdcall GetLastError();
__declspec(dllimport) wchar_t* __stdcall GetCommandLineW();
__declspec(dllimport) DWORD
    __stdcall FormatMessageW(DWORD flags, const void* source, DWORD id, DWORD language,
                             wchar_t* buffer, DWORD size, void* arguments);
__declspec(dllimport) HANDLE __stdcall CreateJobObjectW(void* attributes, const wchar_t* name);
__declspec(dllimport) BOOL
    __stdcall SetInformationJobObject(HANDLE job, int infoClass, void* info, DWORD length);
__declspec(dllimport) BOOL __stdcall AssignProcessToJobObject(HANDLE job, HANDLE process);
__declspec(dllimport) DWORD __stdcall GetFileAttributesW(const wchar_t* path);
__declspec(dllimport) HANDLE
    __stdcall CreateFileW(const wchar_t* path, DWORD access, DWORD share, void* attributes,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
__declspec(dllimport) BOOL
    __stdcall ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, void* overlapped);
__declspec(dllimport) DWORD
    __stdcall SetFilePointer(HANDLE file, long distance, long* high, DWORD method);
__declspec(dllimport) DWORD __stdcall GetFullPathNameW(const wchar_t* path, DWORD size,
                                                       wchar_t* buffer, wchar_t** filePart);
__declspec(dllimport) DWORD
    __stdcall GetShortPathNameW(const wchar_t* longPath, wchar_t* shortPath, DWORD size);
__declspec(dllimport) int __stdcall WideCharToMultiByte(unsigned codePage, DWORD flags,
                                                        const wchar_t* text, int length,
                                                        char* buffer, int size,
                                                        const char* defaultChar, BOOL* usedDefault);
__declspec(dllimport) HANDLE __stdcall LoadLibraryW(const wchar_t* name);
__declspec(dllimport) void* __stdcall GetProcAddress(HANDLE module, const char* name);
}

typedef BOOL(__stdcall* ShellExecuteExFunction)(SHELLEXECUTEINFOW* info);

}  // namespace win32

// No wildcard expansion of the command line: the arguments go on as typed.
extern "C" {
int _dowildcard = 0;
}

namespace {

using win32::DWORD;
using win32::HANDLE;

// The output code page the user had; 0 without a console.
unsigned g_userOutputCp = 0;

void UseUtf8Output() {
  if (g_userOutputCp != 0) win32::SetConsoleOutputCP(win32::kUtf8);
}

// Programs started from zelk see the console as the user set it up.
void RestoreUserOutput() {
  fflush(stdout);
  if (g_userOutputCp != 0) win32::SetConsoleOutputCP(g_userOutputCp);
}

// Wide text as UTF-8, in blocks that keep surrogate pairs whole.
void PrintWide(const wchar_t* text) {
  char bytes[3 * 1024];
  while (*text) {
    int count = 0;
    while (count < 1024 && text[count]) ++count;
    if (count == 1024 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) --count;
    const int size = win32::WideCharToMultiByte(win32::kUtf8, 0, text, count, bytes, sizeof(bytes),
                                                nullptr, nullptr);
    fwrite(bytes, 1, size, stdout);
    text += count;
  }
}

// Columns a console gives the character: East Asian wide forms take two.
int CharWidth(wchar_t c) {
  if (c >= 0xDC00 && c <= 0xDFFF) return 0;  // counted with the first half of the pair
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD800 && c <= 0xDBFF) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
  return wide ? 2 : 1;
}

int DisplayWidth(const wchar_t* text) {
  int width = 0;
  for (const wchar_t* c = text; *c; ++c) width += CharWidth(*c);
  return width;
}

// Two columns, name and path, the paths lined up.
void PrintProgramTable(const std::vector<const ExeEntry*>& entries) {
  int nameWidth = 0;
  for (const ExeEntry* entry : entries) {
    const int width = DisplayWidth(entry->name);
    if (width > nameWidth) nameWidth = width;
  }
  for (const ExeEntry* entry : entries) {
    printf("  ");
    PrintWide(entry->name);
    printf("%*s", nameWidth - DisplayWidth(entry->name) + 2, "");
    PrintWide(entry->path);
    printf("\n");
  }
}

void PrintUsage() {
  printf("\nzelk - 按名称启动已注册的程序\n\n");
  printf("用法:\n");
  printf("  zelk                          列出所有程序\n");
  printf("  zelk <名称> [参数...]         启动程序，名称可只写一部分\n");
  printf("  zelk --wait <名称> [参数...]  启动并等待图形界面程序结束\n");
  printf("  zelk --help                   显示帮助\n\n");
  printf("添加或移除程序: zelk-plus --help\n");
}

int ListPrograms() {
  printf("\n已注册 %d 个程序:\n\n", g_exeCount);
  if (g_exeCount == 0) printf("  用 zelk-plus <exe路径> 添加程序。\n");
  // The empty text matches every entry, in table order.
  PrintProgramTable(FuzzyFind(L""));
  return 0;
}

// The system's reason, with the program's path for its insert %1 (as in
// "%1 is not a valid Win32 application."); any other insert stays as text.
void PrintReason(wchar_t* reason, const wchar_t* path) {
  for (wchar_t* c = reason; (c = wcsstr(c, L"%1")) != nullptr;) {
    if (c[2] >= L'0' && c[2] <= L'9') {
      c += 2;
      continue;
    }
    *c = L'\0';
    PrintWide(reason);
    PrintWide(path);
    c += 2;
    if (*c == L'!') {  // %1!s!
      wchar_t* end = c + 1;
      while (*end && *end != L'!') ++end;
      if (*end) c = end + 1;
    }
    reason = c;
  }
  PrintWide(reason);
}

// What failed, the path, and the system's reason with its number.
void PrintStartFailure(const char* what, const wchar_t* path, DWORD error) {
  wchar_t reason[512];
  DWORD length =
      win32::FormatMessageW(win32::kFormatFromSystem, nullptr, error, 0, reason, 512, nullptr);
  while (length > 0 && (reason[length - 1] == L'\r' || reason[length - 1] == L'\n' ||
                        reason[length - 1] == L' ')) {
    --length;
  }
  reason[length] = L'\0';
  UseUtf8Output();
  printf("%s: ", what);
  PrintWide(path);
  printf("\n原因: ");
  PrintReason(reason, path);
  printf("%s(错误: %lu)\n", length > 0 ? " " : "", error);
}

// Text is put together in fixed buffers as long as the longest command line
// Windows accepts: std::wstring would add a tenth of a second or more to
// every rebuild. The appends return false when the text does not fit.
const int kTextSize = 32768;

bool Append(wchar_t* buffer, int& used, const wchar_t* text, int length) {
  if (length >= kTextSize - used) return false;
  wmemcpy(buffer + used, text, length);
  used += length;
  buffer[used] = L'\0';
  return true;
}

bool Append(wchar_t* buffer, int& used, const wchar_t* text) {
  return Append(buffer, used, text, static_cast<int>(wcslen(text)));
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Where arguments end on a command line, by the rules the C runtime reads
// argv with, so that zelk finds the text its argv came from. `value`, when
// given, receives the argument as the runtime reads it. The program's name
// ends at the first blank outside quotes, and its quotes are dropped.
const wchar_t* SkipProgramName(const wchar_t* c, wchar_t* value) {
  bool quoted = false;
  for (; *c && (quoted || !IsBlank(*c)); ++c) {
    if (*c == L'"') {
      quoted = !quoted;
    } else if (value) {
      *value++ = *c;
    }
  }
  if (value) *value = L'\0';
  while (IsBlank(*c)) ++c;
  return c;
}

// 2n backslashes and a quote: n backslashes, and the quote opens or closes;
// 2n+1 and a quote: n and a literal quote; "" inside quotes: one quote, and
// still quoted; other backslashes are literal.
const wchar_t* SkipArgument(const wchar_t* c, wchar_t* value) {
  bool quoted = false;
  for (;;) {
    int backslashes = 0;
    while (*c == L'\\') {
      ++c;
      ++backslashes;
    }
    bool literal = true;
    if (*c == L'"') {
      if (backslashes % 2 == 0) {
        if (quoted && c[1] == L'"') {
          ++c;
        } else {
          literal = false;
          quoted = !quoted;
        }
      }
      backslashes /= 2;
    }
    for (; value && backslashes > 0; --backslashes) *value++ = L'\\';
    if (!*c || (!quoted && IsBlank(*c))) break;
    if (value && literal) *value++ = *c;
    ++c;
  }
  if (value) *value = L'\0';
  while (IsBlank(*c)) ++c;
  return c;
}

// The text that follows the first `count` arguments and their blanks.
const wchar_t* ArgumentsAfter(const wchar_t* line, int count) {
  const wchar_t* c = SkipProgramName(line, nullptr);
  for (int i = 0; i < count; ++i) c = SkipArgument(c, nullptr);
  return c;
}

// Windows starts a batch file through cmd.exe /c, which reads the command
// line once more: outside quotes, & | < > ( ) and ^ would chain, redirect or
// escape, so a caret keeps each literal and the batch file gets the text as
// typed. Nothing escapes %NAME% or a line break for that pass: such a tail
// is refused, as is any second %, which could close a name with the first.
bool IsBatchFile(const wchar_t* path) {
  const size_t length = wcslen(path);
  return length >= 4 &&
         (_wcsicmp(path + length - 4, L".bat") == 0 || _wcsicmp(path + length - 4, L".cmd") == 0);
}

bool CanPassToBatchFile(const wchar_t* path, const wchar_t* tail) {
  if (wcspbrk(tail, L"\r\n")) return false;
  int percents = 0;
  for (const wchar_t* text : {path, tail}) {
    for (const wchar_t* c = text; *c; ++c) percents += *c == L'%';
  }
  return percents < 2;
}

bool AppendForBatchFile(wchar_t* buffer, int& used, const wchar_t* tail) {
  bool quoted = false;
  for (const wchar_t* c = tail; *c; ++c) {
    if (*c == L'"') quoted = !quoted;
    if (!quoted && wcschr(L"&|<>()^", *c) && !Append(buffer, used, L"^")) return false;
    if (!Append(buffer, used, c, 1)) return false;
  }
  return true;
}

// CreateProcessW takes 32,767 characters with the terminating NUL.
const int kLongestCommandLine = 32766;

// The program's path in quotes, then the tail as typed; `arguments` is where
// the tail begins.
bool BuildCommandLine(const wchar_t* path, const wchar_t* tail, bool batch, wchar_t* line,
                      const wchar_t*& arguments) {
  int used = 0;
  line[0] = L'\0';
  if (!Append(line, used, L"\"") || !Append(line, used, path) || !Append(line, used, L"\"")) {
    return false;
  }
  if (*tail && !Append(line, used, L" ")) return false;
  arguments = line + used;
  if (!(batch ? AppendForBatchFile(line, used, tail) : Append(line, used, tail))) return false;
  return used <= kLongestCommandLine;
}

// Without a manifest of its own the launcher reaches a path of MAX_PATH or
// more only in the \\?\ form.
void LongPathForm(const wchar_t* path, wchar_t* file) {
  int used = 0;
  file[0] = L'\0';
  if (wcslen(path) >= 260 && wcsncmp(path, L"\\\\?\\", 4) != 0) {
    const bool unc = wcsncmp(path, L"\\\\", 2) == 0;
    Append(file, used, unc ? L"\\\\?\\UNC" : L"\\\\?\\");
    const DWORD length = win32::GetFullPathNameW(path, kTextSize - used, file + used, nullptr);
    if (length > 0 && length < static_cast<DWORD>(kTextSize - used)) {
      if (unc) wmemmove(file + used, file + used + 1, length);  // one backslash of \\server
      return;
    }
    used = 0;
  }
  Append(file, used, path);
}

// The short (8.3) form of a long path, without the \\?\ prefix, when that
// makes it shorter than MAX_PATH: Windows and Wine may refuse to start a
// program by a longer path even in the \\?\ form. False when there is none.
bool ShortPathForm(const wchar_t* file, wchar_t* shortForm) {
  if (wcslen(file) < 260) return false;
  const DWORD length = win32::GetShortPathNameW(file, shortForm, kTextSize);
  if (length == 0 || length >= static_cast<DWORD>(kTextSize)) return false;
  const wchar_t* text = shortForm;
  if (wcsncmp(text, L"\\\\?\\UNC\\", 8) == 0) {
    text += 6;
    shortForm[6] = L'\\';
  } else if (wcsncmp(text, L"\\\\?\\", 4) == 0) {
    text += 4;
  }
  if (wcslen(text) >= 260) return false;
  wmemmove(shortForm, text, wcslen(text) + 1);
  return true;
}

// The folder a GUI program starts in; empty (the current folder) when there
// is none or when it is too long to be a current folder.
void OwnFolder(const wchar_t* path, wchar_t* folder) {
  const wchar_t* slash = nullptr;
  for (const wchar_t* c = path; *c; ++c) {
    if (*c == L'\\' || *c == L'/') slash = c;
  }
  int used = 0;
  folder[0] = L'\0';
  if (slash && slash + 1 - path < 258)
    Append(folder, used, path, static_cast<int>(slash + 1 - path));
}

// Whether the PE header marks the file as a GUI program (subsystem 2).
// Anything unreadable counts as a console program and is waited for.
bool IsGuiProgram(const wchar_t* file) {
  HANDLE handle = win32::CreateFileW(file, win32::kGenericRead, win32::kShareAll, nullptr,
                                     win32::kOpenExisting, 0, nullptr);
  if (handle == reinterpret_cast<HANDLE>(-1)) return false;
  unsigned char dos[64];
  unsigned char pe[94];
  DWORD read = 0;
  bool gui = false;
  if (win32::ReadFile(handle, dos, sizeof(dos), &read, nullptr) && read == sizeof(dos) &&
      dos[0] == 'M' && dos[1] == 'Z') {
    const long offset = dos[60] | dos[61] << 8 | dos[62] << 16 | dos[63] << 24;
    if (win32::SetFilePointer(handle, offset, nullptr, 0) != 0xFFFFFFFF &&
        win32::ReadFile(handle, pe, sizeof(pe), &read, nullptr) && read == sizeof(pe) &&
        pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0) {
      gui = (pe[92] | pe[93] << 8) == 2;
    }
  }
  win32::CloseHandle(handle);
  return gui;
}

// A job that ends the program, and whatever it starts, when its last handle
// closes: when zelk ends, however it ends.
HANDLE CreateKillOnCloseJob() {
  HANDLE job = win32::CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  win32::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.LimitFlags = win32::kJobKillOnClose;
  if (!win32::SetInformationJobObject(job, win32::kJobObjectExtendedLimitInformation, &limits,
                                      sizeof(limits))) {
    win32::CloseHandle(job);
    return nullptr;
  }
  return job;
}

// The program has ended by itself: what it left running may go on.
void ReleaseJob(HANDLE job) {
  win32::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  win32::SetInformationJobObject(job, win32::kJobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits));
  win32::CloseHandle(job);
}

int ExitCodeOf(HANDLE process) {
  win32::WaitForSingleObject(process, win32::kInfinite);
  DWORD code = 1;
  win32::GetExitCodeProcess(process, &code);
  win32::CloseHandle(process);
  return static_cast<int>(code);
}

// Windows asks for consent through the shell; shell32 is loaded only here,
// since loading it would slow every start.
int StartElevated(const wchar_t* path, const wchar_t* arguments, const wchar_t* folder, bool wait) {
  win32::ShellExecuteExFunction shellExecute = reinterpret_cast<win32::ShellExecuteExFunction>(
      win32::GetProcAddress(win32::LoadLibraryW(L"shell32.dll"), "ShellExecuteExW"));
  win32::SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = win32::kSeeNoCloseProcess | win32::kSeeNoAsync | win32::kSeeNoUi;
  info.lpFile = path;
  info.lpParameters = arguments;
  info.lpDirectory = folder[0] ? folder : nullptr;
  info.nShow = win32::kShowNormal;
  if (!shellExecute || !shellExecute(&info)) {
    PrintStartFailure("无法启动", path, win32::GetLastError());
    return 1;
  }
  if (!info.hProcess) return 0;
  if (!wait) {
    win32::CloseHandle(info.hProcess);
    return 0;
  }
  return ExitCodeOf(info.hProcess);
}

wchar_t g_file[kTextSize];
wchar_t g_shortFile[kTextSize];
wchar_t g_folder[kTextSize];
wchar_t g_commandLine[kTextSize];

// Created suspended, so that it starts only once it is in the job.
bool CreateSuspended(const wchar_t* file, bool inheritHandles,
                     win32::PROCESS_INFORMATION& process) {
  win32::STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  return win32::CreateProcessW(file, g_commandLine, nullptr, nullptr, inheritHandles,
                               win32::kCreateSuspended, nullptr, g_folder[0] ? g_folder : nullptr,
                               &startup, &process);
}

int StartProgram(const wchar_t* path, const wchar_t* tail, bool waitForGui) {
  LongPathForm(path, g_file);
  if (win32::GetFileAttributesW(g_file) == win32::kInvalidAttributes) {
    PrintStartFailure("程序文件不存在", path, win32::GetLastError());
    return 1;
  }
  const bool gui = IsGuiProgram(g_file);
  const bool wait = !gui || waitForGui;
  g_folder[0] = L'\0';
  if (gui) OwnFolder(path, g_folder);
  const bool batch = IsBatchFile(path);
  if (batch && !CanPassToBatchFile(path, tail)) {
    printf("无法把参数安全地传给批处理文件: ");
    PrintWide(path);
    printf("\n原因: 命令解释器会展开参数中的 %%...%% 或在换行处截断。\n");
    return 1;
  }
  const wchar_t* arguments = L"";
  if (!BuildCommandLine(path, tail, batch, g_commandLine, arguments)) {
    PrintStartFailure("无法启动", path, win32::kErrorCommandLineTooLong);
    return 1;
  }

  HANDLE job = gui ? nullptr : CreateKillOnCloseJob();
  win32::PROCESS_INFORMATION process = {};
  RestoreUserOutput();
  bool started = CreateSuspended(g_file, wait, process);
  const DWORD error = started ? 0 : win32::GetLastError();
  if (!started && error != win32::kErrorElevationRequired && ShortPathForm(g_file, g_shortFile)) {
    started = CreateSuspended(g_shortFile, wait, process);
  }
  if (!started) {
    if (job) win32::CloseHandle(job);
    if (error == win32::kErrorElevationRequired) {
      return StartElevated(path, arguments, g_folder, wait);
    }
    PrintStartFailure("无法启动", path, error);
    return 1;
  }
  // Inside a job that refuses a nested one the program runs without it.
  if (job && !win32::AssignProcessToJobObject(job, process.hProcess)) {
    win32::CloseHandle(job);
    job = nullptr;
  }
  // Set only now, as a child would inherit it: Ctrl+C is for the program.
  if (!gui) win32::SetConsoleCtrlHandler(nullptr, 1);
  win32::ResumeThread(process.hThread);
  win32::CloseHandle(process.hThread);
  if (!wait) {
    win32::CloseHandle(process.hProcess);
    return 0;
  }
  const int code = ExitCodeOf(process.hProcess);
  if (job) ReleaseJob(job);
  return code;
}

int Run(int argc, wchar_t** argv) {
  int first = 1;
  const bool waitForGui = argc > 1 && wcscmp(argv[1], L"--wait") == 0;
  if (waitForGui) first = 2;
  if (argc <= first) {
    if (!waitForGui) return ListPrograms();
    PrintUsage();
    return 1;
  }
  const wchar_t* name = argv[first];
  if (wcscmp(name, L"--help") == 0 || wcscmp(name, L"-h") == 0) {
    PrintUsage();
    return 0;
  }
  // Names never begin with "-".
  if (name[0] == L'-') {
    printf("未知选项: ");
    PrintWide(name);
    printf("\n输入 zelk --help 查看用法。\n");
    return 1;
  }
  const wchar_t* path = FindExe(name);
  if (!path) {
    // An empty text would match every name.
    const std::vector<const ExeEntry*> found =
        name[0] ? FuzzyFind(name) : std::vector<const ExeEntry*>();
    if (found.empty()) {
      printf("未找到程序: ");
      PrintWide(name);
      printf("\n输入 zelk 查看所有程序。\n");
      return 1;
    }
    if (found.size() > 1) {
      printf("\"");
      PrintWide(name);
      printf("\" 匹配到 %d 个程序:\n\n", static_cast<int>(found.size()));
      PrintProgramTable(found);
      printf("\n请输入更完整的名称。\n");
      return 1;
    }
    printf("匹配到: ");
    PrintWide(found[0]->name);
    printf("\n  -> ");
    PrintWide(found[0]->path);
    printf("\n");
    path = found[0]->path;
  }
  // The rest goes on as typed, not as the runtime's argv put back together.
  return StartProgram(path, ArgumentsAfter(win32::GetCommandLineW(), first), waitForGui);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Large blocks: a console takes a long list far faster that way.
  setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  g_userOutputCp = win32::GetConsoleOutputCP();
  UseUtf8Output();
  const int code = Run(argc, argv);
  RestoreUserOutput();
  return code;
}
