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

// The launcher's own code at -O1: the rebuild's -O2 costs it a tenth of a
// second of every add and remove, and buys nothing a user could see in a
// program that mostly waits for the one it starts. Popped at the end, so a
// file that compiles this one in keeps its own level for the rest.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O1")
#endif

// ========================================================================
// Win32 declarations
// ========================================================================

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
const DWORD kErrorBadExeFormat = 193;
const DWORD kErrorFileNotFound = 2;
const int kJobObjectExtendedLimitInformation = 9;
const DWORD kJobKillOnClose = 0x00002000;
const DWORD kJobBreakawayOk = 0x00000800;
const DWORD kGenericRead = 0x80000000;
const DWORD kShareAll = 0x00000007;
const DWORD kOpenExisting = 3;
const DWORD kAttributeReparsePoint = 0x00000400;
const DWORD kOpenReparsePoint = 0x00200000, kBackupSemantics = 0x02000000;
const DWORD kGetReparsePoint = 0x000900A8;  // FSCTL_GET_REPARSE_POINT
const DWORD kTagAppExecLink = 0x8000001B;
const DWORD kReparseDataMaximum = 16 * 1024;
const DWORD kVolumeNameDos = 0x0, kVolumeNameNone = 0x4;
const DWORD kFormatFromSystem = 0x00001000 | 0x00000200;  // ignoring inserts
const DWORD kSeeNoCloseProcess = 0x00000040, kSeeNoAsync = 0x00000100, kSeeNoUi = 0x00000400;
const int kShowNormal = 1;
const unsigned kUtf8 = 65001;
const DWORD kStdInput = static_cast<DWORD>(-10);
const DWORD kCtrlCEvent = 0, kCtrlBreakEvent = 1;
const unsigned kStatusControlCExit = 0xC000013A;

extern "C" {
__declspec(dllimport) unsigned __stdcall GetConsoleOutputCP();
__declspec(dllimport) BOOL __stdcall SetConsoleOutputCP(unsigned codePage);
__declspec(dllimport) BOOL
    __stdcall SetConsoleCtrlHandler(BOOL(__stdcall* handler)(DWORD event), BOOL add);
__declspec(dllimport) unsigned __stdcall GetConsoleCP();
__declspec(dllimport) BOOL __stdcall SetConsoleCP(unsigned codePage);
__declspec(dllimport) BOOL __stdcall GetConsoleMode(HANDLE console, DWORD* mode);
__declspec(dllimport) BOOL __stdcall SetConsoleMode(HANDLE console, DWORD mode);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) HANDLE __stdcall GetCurrentProcess();
__declspec(dllimport) BOOL __stdcall TerminateProcess(HANDLE process, unsigned code);
__declspec(dllimport) BOOL
    __stdcall CreateProcessW(const wchar_t* application, wchar_t* commandLine,
                             void* processAttributes, void* threadAttributes, BOOL inheritHandles,
                             DWORD flags, void* environment, const wchar_t* directory,
                             STARTUPINFOW* startup, PROCESS_INFORMATION* process);
__declspec(dllimport) DWORD __stdcall ResumeThread(HANDLE thread);
__declspec(dllimport) void __stdcall Sleep(DWORD milliseconds);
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
__declspec(dllimport) BOOL
    __stdcall DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                              DWORD outSize, DWORD* returned, void* overlapped);
__declspec(dllimport) DWORD
    __stdcall GetFinalPathNameByHandleW(HANDLE file, wchar_t* path, DWORD size, DWORD flags);
__declspec(dllimport) DWORD
    __stdcall SetFilePointer(HANDLE file, long distance, long* high, DWORD method);
__declspec(dllimport) DWORD __stdcall GetFullPathNameW(const wchar_t* path, DWORD size,
                                                       wchar_t* buffer, wchar_t** filePart);
__declspec(dllimport) unsigned __stdcall GetSystemDirectoryW(wchar_t* buffer, unsigned size);
__declspec(dllimport) DWORD
    __stdcall GetShortPathNameW(const wchar_t* longPath, wchar_t* shortPath, DWORD size);
__declspec(dllimport) int __stdcall WideCharToMultiByte(unsigned codePage, DWORD flags,
                                                        const wchar_t* text, int length,
                                                        char* buffer, int size,
                                                        const char* defaultChar, BOOL* usedDefault);
__declspec(dllimport) HANDLE __stdcall LoadLibraryW(const wchar_t* name);
__declspec(dllimport) DWORD __stdcall GetModuleFileNameW(HANDLE module, wchar_t* name, DWORD size);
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

// zelk's own exit codes; a program zelk waits for gives its own instead.
enum ZelkExit { kZelkSuccess = 0, kZelkFailure = 1 };

// ========================================================================
// Console state and events: the console as the user had it, and Ctrl+C,
// Ctrl+Break and close while a program starts or runs
// ========================================================================

// The output code page the user had; 0 without a console.
unsigned g_userOutputCp = 0;

// The console's input as it was before a program ran, which may leave it in
// another code page or mode (raw, UTF-8) for the user's shell to inherit.
unsigned g_userInputCp = 0;
HANDLE g_input = nullptr;
DWORD g_userInputMode = 0;
bool g_inputModeKnown = false;

void UseUtf8Output() {
  if (g_userOutputCp != 0) win32::SetConsoleOutputCP(win32::kUtf8);
}

void NoteConsoleInput() {
  g_userInputCp = win32::GetConsoleCP();
  g_input = win32::GetStdHandle(win32::kStdInput);
  g_inputModeKnown = win32::GetConsoleMode(g_input, &g_userInputMode) != 0;
}

// The console as the user had it; the input only where a program changed it.
void RestoreConsole() {
  if (g_userOutputCp != 0) win32::SetConsoleOutputCP(g_userOutputCp);
  if (g_userInputCp != 0 && win32::GetConsoleCP() != g_userInputCp) {
    win32::SetConsoleCP(g_userInputCp);
  }
  DWORD mode = 0;
  if (g_inputModeKnown && win32::GetConsoleMode(g_input, &mode) && mode != g_userInputMode) {
    win32::SetConsoleMode(g_input, g_userInputMode);
  }
}

// zelk's own output written out in UTF-8, then the console as the user set
// it up, which programs started from zelk see too.
void FlushAndRestoreConsole() {
  fflush(stdout);
  RestoreConsole();
}

// The console program zelk waits for, once it runs. Its handle stays open
// until zelk ends, as the console handler may wait on it. volatile is enough
// for the one handle the console-event thread reads: the start writes it once,
// before its exchange in TakeStartingProgram, and the handler reads it only
// after its own exchange there, so the two sequentially consistent exchanges
// order the write before the read; volatile keeps the compiler from dropping
// or caching the access, and x86-64 writes an aligned pointer in one piece.
HANDLE volatile g_consoleProgram = nullptr;

// The start and the console handler meet at the gate: while the start
// creates the program the handler waits, and once the handler has closed it
// nothing more is started. Between its creation and its resumption the
// program, created suspended, is `g_startingProgram`; whichever side takes
// it resumes it or ends it, so that no suspended program outlives zelk.
const int kGateOpen = 0, kGateCreating = 1, kGateClosed = 2;
int g_startGate = kGateOpen;
HANDLE g_startingProgram = nullptr;

bool EnterStartGate() {
  int open = kGateOpen;
  return __atomic_compare_exchange_n(&g_startGate, &open, kGateCreating, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST);
}

void LeaveStartGate() { __atomic_store_n(&g_startGate, kGateOpen, __ATOMIC_SEQ_CST); }

void CloseStartGate() {
  for (;;) {
    int open = kGateOpen;
    if (__atomic_compare_exchange_n(&g_startGate, &open, kGateClosed, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST) ||
        open == kGateClosed) {
      return;
    }
    win32::Sleep(1);
  }
}

// The console handler has ended the program, or will start none, and is
// ending zelk.
[[noreturn]] void AwaitEnd() {
  for (;;) win32::Sleep(win32::kInfinite);
}

HANDLE TakeStartingProgram() {
  return __atomic_exchange_n(&g_startingProgram, nullptr, __ATOMIC_SEQ_CST);
}

// Ctrl+C and Ctrl+Break reach the program too, and are its to handle: zelk
// goes on waiting. Close, logoff and shutdown end zelk, but only once the
// program has ended or Windows ends zelk: Windows gives every process of the
// console the same time to save its work, and the job would otherwise end
// the program with zelk before its time is up.
bool LeavesEventToProgram(DWORD event) {
  return event == win32::kCtrlCEvent || event == win32::kCtrlBreakEvent;
}

// Console events come on a thread of their own. Without a program, zelk ends
// at once with the exit code Windows' own handling gives, the console as the
// user had it; the C runtime's exit would first print the rest of the
// buffered UTF-8 in the user's code page.
win32::BOOL __stdcall OnConsoleEvent(DWORD event) {
  CloseStartGate();
  // A program never resumed has run none of its own code, and no job would
  // end it with zelk yet.
  HANDLE starting = TakeStartingProgram();
  if (starting) win32::TerminateProcess(starting, win32::kStatusControlCExit);
  HANDLE program = starting ? nullptr : g_consoleProgram;
  if (program) {
    if (LeavesEventToProgram(event)) return 1;
    win32::WaitForSingleObject(program, win32::kInfinite);
  }
  RestoreConsole();
  win32::TerminateProcess(win32::GetCurrentProcess(), win32::kStatusControlCExit);
  return 0;
}

// ========================================================================
// Output and widths: UTF-8 text and the columns it takes
// ========================================================================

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

// BEGIN generated lines: columns other than one. Edit nothing up to END;
// regenerate with launcher/width_table.py, which launcher_width_table_test
// runs to compare.
// From Unicode 15.0.0's data: pairs of first and last code point.
// clang-format off
const unsigned kZeroWidth[] = {
    0x300, 0x36F, 0x483, 0x489, 0x591, 0x5BD, 0x5BF, 0x5BF, 0x5C1, 0x5C2, 0x5C4, 0x5C5,
    0x5C7, 0x5C7, 0x610, 0x61A, 0x61C, 0x61C, 0x64B, 0x65F, 0x670, 0x670, 0x6D6, 0x6DC,
    0x6DF, 0x6E4, 0x6E7, 0x6E8, 0x6EA, 0x6ED, 0x711, 0x711, 0x730, 0x74A, 0x7A6, 0x7B0,
    0x7EB, 0x7F3, 0x7FD, 0x7FD, 0x816, 0x819, 0x81B, 0x823, 0x825, 0x827, 0x829, 0x82D,
    0x859, 0x85B, 0x898, 0x89F, 0x8CA, 0x8E1, 0x8E3, 0x902, 0x93A, 0x93A, 0x93C, 0x93C,
    0x941, 0x948, 0x94D, 0x94D, 0x951, 0x957, 0x962, 0x963, 0x981, 0x981, 0x9BC, 0x9BC,
    0x9C1, 0x9C4, 0x9CD, 0x9CD, 0x9E2, 0x9E3, 0x9FE, 0x9FE, 0xA01, 0xA02, 0xA3C, 0xA3C,
    0xA41, 0xA42, 0xA47, 0xA48, 0xA4B, 0xA4D, 0xA51, 0xA51, 0xA70, 0xA71, 0xA75, 0xA75,
    0xA81, 0xA82, 0xABC, 0xABC, 0xAC1, 0xAC5, 0xAC7, 0xAC8, 0xACD, 0xACD, 0xAE2, 0xAE3,
    0xAFA, 0xAFF, 0xB01, 0xB01, 0xB3C, 0xB3C, 0xB3F, 0xB3F, 0xB41, 0xB44, 0xB4D, 0xB4D,
    0xB55, 0xB56, 0xB62, 0xB63, 0xB82, 0xB82, 0xBC0, 0xBC0, 0xBCD, 0xBCD, 0xC00, 0xC00,
    0xC04, 0xC04, 0xC3C, 0xC3C, 0xC3E, 0xC40, 0xC46, 0xC48, 0xC4A, 0xC4D, 0xC55, 0xC56,
    0xC62, 0xC63, 0xC81, 0xC81, 0xCBC, 0xCBC, 0xCBF, 0xCBF, 0xCC6, 0xCC6, 0xCCC, 0xCCD,
    0xCE2, 0xCE3, 0xD00, 0xD01, 0xD3B, 0xD3C, 0xD41, 0xD44, 0xD4D, 0xD4D, 0xD62, 0xD63,
    0xD81, 0xD81, 0xDCA, 0xDCA, 0xDD2, 0xDD4, 0xDD6, 0xDD6, 0xE31, 0xE31, 0xE34, 0xE3A,
    0xE47, 0xE4E, 0xEB1, 0xEB1, 0xEB4, 0xEBC, 0xEC8, 0xECE, 0xF18, 0xF19, 0xF35, 0xF35,
    0xF37, 0xF37, 0xF39, 0xF39, 0xF71, 0xF7E, 0xF80, 0xF84, 0xF86, 0xF87, 0xF8D, 0xF97,
    0xF99, 0xFBC, 0xFC6, 0xFC6, 0x102D, 0x1030, 0x1032, 0x1037, 0x1039, 0x103A, 0x103D, 0x103E,
    0x1058, 0x1059, 0x105E, 0x1060, 0x1071, 0x1074, 0x1082, 0x1082, 0x1085, 0x1086, 0x108D, 0x108D,
    0x109D, 0x109D, 0x135D, 0x135F, 0x1712, 0x1714, 0x1732, 0x1733, 0x1752, 0x1753, 0x1772, 0x1773,
    0x17B4, 0x17B5, 0x17B7, 0x17BD, 0x17C6, 0x17C6, 0x17C9, 0x17D3, 0x17DD, 0x17DD, 0x180B, 0x180F,
    0x1885, 0x1886, 0x18A9, 0x18A9, 0x1920, 0x1922, 0x1927, 0x1928, 0x1932, 0x1932, 0x1939, 0x193B,
    0x1A17, 0x1A18, 0x1A1B, 0x1A1B, 0x1A56, 0x1A56, 0x1A58, 0x1A5E, 0x1A60, 0x1A60, 0x1A62, 0x1A62,
    0x1A65, 0x1A6C, 0x1A73, 0x1A7C, 0x1A7F, 0x1A7F, 0x1AB0, 0x1ACE, 0x1B00, 0x1B03, 0x1B34, 0x1B34,
    0x1B36, 0x1B3A, 0x1B3C, 0x1B3C, 0x1B42, 0x1B42, 0x1B6B, 0x1B73, 0x1B80, 0x1B81, 0x1BA2, 0x1BA5,
    0x1BA8, 0x1BA9, 0x1BAB, 0x1BAD, 0x1BE6, 0x1BE6, 0x1BE8, 0x1BE9, 0x1BED, 0x1BED, 0x1BEF, 0x1BF1,
    0x1C2C, 0x1C33, 0x1C36, 0x1C37, 0x1CD0, 0x1CD2, 0x1CD4, 0x1CE0, 0x1CE2, 0x1CE8, 0x1CED, 0x1CED,
    0x1CF4, 0x1CF4, 0x1CF8, 0x1CF9, 0x1DC0, 0x1DFF, 0x200B, 0x200F, 0x202A, 0x202E, 0x2060, 0x2064,
    0x2066, 0x206F, 0x20D0, 0x20F0, 0x2CEF, 0x2CF1, 0x2D7F, 0x2D7F, 0x2DE0, 0x2DFF, 0x302A, 0x302D,
    0x3099, 0x309A, 0xA66F, 0xA672, 0xA674, 0xA67D, 0xA69E, 0xA69F, 0xA6F0, 0xA6F1, 0xA802, 0xA802,
    0xA806, 0xA806, 0xA80B, 0xA80B, 0xA825, 0xA826, 0xA82C, 0xA82C, 0xA8C4, 0xA8C5, 0xA8E0, 0xA8F1,
    0xA8FF, 0xA8FF, 0xA926, 0xA92D, 0xA947, 0xA951, 0xA980, 0xA982, 0xA9B3, 0xA9B3, 0xA9B6, 0xA9B9,
    0xA9BC, 0xA9BD, 0xA9E5, 0xA9E5, 0xAA29, 0xAA2E, 0xAA31, 0xAA32, 0xAA35, 0xAA36, 0xAA43, 0xAA43,
    0xAA4C, 0xAA4C, 0xAA7C, 0xAA7C, 0xAAB0, 0xAAB0, 0xAAB2, 0xAAB4, 0xAAB7, 0xAAB8, 0xAABE, 0xAABF,
    0xAAC1, 0xAAC1, 0xAAEC, 0xAAED, 0xAAF6, 0xAAF6, 0xABE5, 0xABE5, 0xABE8, 0xABE8, 0xABED, 0xABED,
    0xFB1E, 0xFB1E, 0xFE00, 0xFE0F, 0xFE20, 0xFE2F, 0xFEFF, 0xFEFF, 0xFFF9, 0xFFFB, 0x101FD, 0x101FD,
    0x102E0, 0x102E0, 0x10376, 0x1037A, 0x10A01, 0x10A03, 0x10A05, 0x10A06, 0x10A0C, 0x10A0F, 0x10A38, 0x10A3A,
    0x10A3F, 0x10A3F, 0x10AE5, 0x10AE6, 0x10D24, 0x10D27, 0x10EAB, 0x10EAC, 0x10EFD, 0x10EFF, 0x10F46, 0x10F50,
    0x10F82, 0x10F85, 0x11001, 0x11001, 0x11038, 0x11046, 0x11070, 0x11070, 0x11073, 0x11074, 0x1107F, 0x11081,
    0x110B3, 0x110B6, 0x110B9, 0x110BA, 0x110C2, 0x110C2, 0x11100, 0x11102, 0x11127, 0x1112B, 0x1112D, 0x11134,
    0x11173, 0x11173, 0x11180, 0x11181, 0x111B6, 0x111BE, 0x111C9, 0x111CC, 0x111CF, 0x111CF, 0x1122F, 0x11231,
    0x11234, 0x11234, 0x11236, 0x11237, 0x1123E, 0x1123E, 0x11241, 0x11241, 0x112DF, 0x112DF, 0x112E3, 0x112EA,
    0x11300, 0x11301, 0x1133B, 0x1133C, 0x11340, 0x11340, 0x11366, 0x1136C, 0x11370, 0x11374, 0x11438, 0x1143F,
    0x11442, 0x11444, 0x11446, 0x11446, 0x1145E, 0x1145E, 0x114B3, 0x114B8, 0x114BA, 0x114BA, 0x114BF, 0x114C0,
    0x114C2, 0x114C3, 0x115B2, 0x115B5, 0x115BC, 0x115BD, 0x115BF, 0x115C0, 0x115DC, 0x115DD, 0x11633, 0x1163A,
    0x1163D, 0x1163D, 0x1163F, 0x11640, 0x116AB, 0x116AB, 0x116AD, 0x116AD, 0x116B0, 0x116B5, 0x116B7, 0x116B7,
    0x1171D, 0x1171F, 0x11722, 0x11725, 0x11727, 0x1172B, 0x1182F, 0x11837, 0x11839, 0x1183A, 0x1193B, 0x1193C,
    0x1193E, 0x1193E, 0x11943, 0x11943, 0x119D4, 0x119D7, 0x119DA, 0x119DB, 0x119E0, 0x119E0, 0x11A01, 0x11A0A,
    0x11A33, 0x11A38, 0x11A3B, 0x11A3E, 0x11A47, 0x11A47, 0x11A51, 0x11A56, 0x11A59, 0x11A5B, 0x11A8A, 0x11A96,
    0x11A98, 0x11A99, 0x11C30, 0x11C36, 0x11C38, 0x11C3D, 0x11C3F, 0x11C3F, 0x11C92, 0x11CA7, 0x11CAA, 0x11CB0,
    0x11CB2, 0x11CB3, 0x11CB5, 0x11CB6, 0x11D31, 0x11D36, 0x11D3A, 0x11D3A, 0x11D3C, 0x11D3D, 0x11D3F, 0x11D45,
    0x11D47, 0x11D47, 0x11D90, 0x11D91, 0x11D95, 0x11D95, 0x11D97, 0x11D97, 0x11EF3, 0x11EF4, 0x11F00, 0x11F01,
    0x11F36, 0x11F3A, 0x11F40, 0x11F40, 0x11F42, 0x11F42, 0x13430, 0x13440, 0x13447, 0x13455, 0x16AF0, 0x16AF4,
    0x16B30, 0x16B36, 0x16F4F, 0x16F4F, 0x16F8F, 0x16F92, 0x16FE4, 0x16FE4, 0x1BC9D, 0x1BC9E, 0x1BCA0, 0x1BCA3,
    0x1CF00, 0x1CF2D, 0x1CF30, 0x1CF46, 0x1D167, 0x1D169, 0x1D173, 0x1D182, 0x1D185, 0x1D18B, 0x1D1AA, 0x1D1AD,
    0x1D242, 0x1D244, 0x1DA00, 0x1DA36, 0x1DA3B, 0x1DA6C, 0x1DA75, 0x1DA75, 0x1DA84, 0x1DA84, 0x1DA9B, 0x1DA9F,
    0x1DAA1, 0x1DAAF, 0x1E000, 0x1E006, 0x1E008, 0x1E018, 0x1E01B, 0x1E021, 0x1E023, 0x1E024, 0x1E026, 0x1E02A,
    0x1E08F, 0x1E08F, 0x1E130, 0x1E136, 0x1E2AE, 0x1E2AE, 0x1E2EC, 0x1E2EF, 0x1E4EC, 0x1E4EF, 0x1E8D0, 0x1E8D6,
    0x1E944, 0x1E94A, 0xE0001, 0xE0001, 0xE0020, 0xE007F, 0xE0100, 0xE01EF,
};
const unsigned kDoubleWidth[] = {
    0x1100, 0x115F, 0x231A, 0x231B, 0x2329, 0x232A, 0x23E9, 0x23EC, 0x23F0, 0x23F0, 0x23F3, 0x23F3,
    0x25FD, 0x25FE, 0x2614, 0x2615, 0x2648, 0x2653, 0x267F, 0x267F, 0x2693, 0x2693, 0x26A1, 0x26A1,
    0x26AA, 0x26AB, 0x26BD, 0x26BE, 0x26C4, 0x26C5, 0x26CE, 0x26CE, 0x26D4, 0x26D4, 0x26EA, 0x26EA,
    0x26F2, 0x26F3, 0x26F5, 0x26F5, 0x26FA, 0x26FA, 0x26FD, 0x26FD, 0x2705, 0x2705, 0x270A, 0x270B,
    0x2728, 0x2728, 0x274C, 0x274C, 0x274E, 0x274E, 0x2753, 0x2755, 0x2757, 0x2757, 0x2795, 0x2797,
    0x27B0, 0x27B0, 0x27BF, 0x27BF, 0x2B1B, 0x2B1C, 0x2B50, 0x2B50, 0x2B55, 0x2B55, 0x2E80, 0x2E99,
    0x2E9B, 0x2EF3, 0x2F00, 0x2FD5, 0x2FF0, 0x2FFB, 0x3000, 0x3029, 0x302E, 0x303E, 0x3041, 0x3096,
    0x309B, 0x30FF, 0x3105, 0x312F, 0x3131, 0x318E, 0x3190, 0x31E3, 0x31F0, 0x321E, 0x3220, 0x3247,
    0x3250, 0x4DBF, 0x4E00, 0xA48C, 0xA490, 0xA4C6, 0xA960, 0xA97C, 0xAC00, 0xD7A3, 0xF900, 0xFA6D,
    0xFA70, 0xFAD9, 0xFE10, 0xFE19, 0xFE30, 0xFE52, 0xFE54, 0xFE66, 0xFE68, 0xFE6B, 0xFF01, 0xFF60,
    0xFFE0, 0xFFE6, 0x16FE0, 0x16FE3, 0x16FF0, 0x16FF1, 0x17000, 0x187F7, 0x18800, 0x18CD5, 0x18D00, 0x18D08,
    0x1AFF0, 0x1AFF3, 0x1AFF5, 0x1AFFB, 0x1AFFD, 0x1AFFE, 0x1B000, 0x1B122, 0x1B132, 0x1B132, 0x1B150, 0x1B152,
    0x1B155, 0x1B155, 0x1B164, 0x1B167, 0x1B170, 0x1B2FB, 0x1F004, 0x1F004, 0x1F0CF, 0x1F0CF, 0x1F18E, 0x1F18E,
    0x1F191, 0x1F19A, 0x1F200, 0x1F202, 0x1F210, 0x1F23B, 0x1F240, 0x1F248, 0x1F250, 0x1F251, 0x1F260, 0x1F265,
    0x1F300, 0x1F320, 0x1F32D, 0x1F335, 0x1F337, 0x1F37C, 0x1F37E, 0x1F393, 0x1F3A0, 0x1F3CA, 0x1F3CF, 0x1F3D3,
    0x1F3E0, 0x1F3F0, 0x1F3F4, 0x1F3F4, 0x1F3F8, 0x1F43E, 0x1F440, 0x1F440, 0x1F442, 0x1F4FC, 0x1F4FF, 0x1F53D,
    0x1F54B, 0x1F54E, 0x1F550, 0x1F567, 0x1F57A, 0x1F57A, 0x1F595, 0x1F596, 0x1F5A4, 0x1F5A4, 0x1F5FB, 0x1F64F,
    0x1F680, 0x1F6C5, 0x1F6CC, 0x1F6CC, 0x1F6D0, 0x1F6D2, 0x1F6D5, 0x1F6D7, 0x1F6DC, 0x1F6DF, 0x1F6EB, 0x1F6EC,
    0x1F6F4, 0x1F6FC, 0x1F7E0, 0x1F7EB, 0x1F7F0, 0x1F7F0, 0x1F90C, 0x1F93A, 0x1F93C, 0x1F945, 0x1F947, 0x1F9FF,
    0x1FA70, 0x1FA7C, 0x1FA80, 0x1FA88, 0x1FA90, 0x1FABD, 0x1FABF, 0x1FAC5, 0x1FACE, 0x1FADB, 0x1FAE0, 0x1FAE8,
    0x1FAF0, 0x1FAF8, 0x20000, 0x2A6DF, 0x2A700, 0x2B739, 0x2B740, 0x2B81D, 0x2B820, 0x2CEA1, 0x2CEB0, 0x2EBE0,
    0x2F800, 0x2FA1D, 0x30000, 0x3134A, 0x31350, 0x323AF,
};
// clang-format on
// END generated lines (launcher/width_table.py).

// Whether `c` lies in one of the sorted (first, last) pairs.
bool InRanges(const unsigned* pairs, size_t count, unsigned c) {
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (c > pairs[2 * middle + 1]) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < count && c >= pairs[2 * low];
}

// Columns a console gives the code point, as Unicode's East Asian Width has
// it: Wide and Fullwidth take two, combining marks none.
int CodePointWidth(unsigned c) {
  if (InRanges(kZeroWidth, sizeof(kZeroWidth) / sizeof(kZeroWidth[0]) / 2, c)) return 0;
  return InRanges(kDoubleWidth, sizeof(kDoubleWidth) / sizeof(kDoubleWidth[0]) / 2, c) ? 2 : 1;
}

// A surrogate pair counts as its code point; half of one prints as U+FFFD,
// one column.
int DisplayWidth(const wchar_t* text) {
  int width = 0;
  for (const wchar_t* c = text; *c; ++c) {
    unsigned code = *c;
    if (code >= 0xD800 && code <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (c[1] - 0xDC00);
      ++c;
    }
    width += CodePointWidth(code);
  }
  return width;
}

// Two columns, name and path, the paths lined up.
void PrintProgramTable(const ExeEntry* const* entries, int count) {
  int nameWidth = 0;
  for (int i = 0; i < count; ++i) {
    const int width = DisplayWidth(entries[i]->name);
    if (width > nameWidth) nameWidth = width;
  }
  for (int i = 0; i < count; ++i) {
    printf("  ");
    PrintWide(entries[i]->name);
    printf("%*s", nameWidth - DisplayWidth(entries[i]->name) + 2, "");
    PrintWide(entries[i]->path);
    printf("\n");
  }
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

// ========================================================================
// Command line: zelk's own, as the C runtime reads it, and the one the
// program gets
// ========================================================================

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

// A batch file runs through cmd.exe, which reads the command line once
// more: outside quotes, & | < > ( ) and ^ would chain, redirect or escape,
// so a caret keeps each literal and the batch file gets the text as typed.
// Nothing escapes %NAME% or a line break for that pass: such a tail is
// refused, as is any second %, which could close a name with the first.
//
// Windows' own start of a batch file passes cmd.exe no switches, so the
// user's AutoRun commands would run first and a registry setting could turn
// on delayed expansion, which reads !NAME! in the arguments. zelk starts the
// system's cmd.exe itself: /d leaves AutoRun out, /e:on and /v:off fix the
// parsing, and /s /c runs the rest with its outer quotes dropped.
//
// The test Windows makes of a file it cannot run as a program: .bat or
// .cmd at the end of its name, in any case.
bool HasBatchSuffix(const wchar_t* name, size_t length) {
  return length >= 4 &&
         (_wcsicmp(name + length - 4, L".bat") == 0 || _wcsicmp(name + length - 4, L".cmd") == 0);
}

// Windows drops the dots and blanks that end a file's name, so "run.bat."
// runs as run.bat: a name is judged as Windows resolves it, which
// `resolved` receives. Whether that is a batch file's name.
bool IsBatchFile(const wchar_t* path, wchar_t* resolved) {
  DWORD length = win32::GetFullPathNameW(path, kTextSize, resolved, nullptr);
  if (length == 0 || length >= static_cast<DWORD>(kTextSize)) {
    int used = 0;
    resolved[0] = L'\0';
    Append(resolved, used, path);
    length = static_cast<DWORD>(used);
  }
  return HasBatchSuffix(resolved, length);
}

// Whether cmd.exe can run the file at the full path `name` as a batch
// file, which `file` then receives by a name cmd.exe takes: "x.bat::$DATA"
// is x.bat's own unnamed stream, and so x.bat, while a named stream such as
// "x.txt:s.bat" is no file that cmd.exe runs.
bool IsRunnableBatchFile(const wchar_t* name, wchar_t* file) {
  size_t length = wcslen(name);
  if (length >= 7 && _wcsicmp(name + length - 7, L"::$DATA") == 0) length -= 7;
  int used = 0;
  file[0] = L'\0';
  if (!Append(file, used, name, static_cast<int>(length))) return false;
  const wchar_t* last = file;
  for (const wchar_t* c = file; *c; ++c) {
    if (*c == L'\\' || *c == L'/') last = c + 1;
  }
  return !wcschr(last, L':') && HasBatchSuffix(file, length);
}

// The system directory's cmd.exe, never one a search would find first.
bool InterpreterPath(wchar_t* interpreter) {
  const unsigned length = win32::GetSystemDirectoryW(interpreter, kTextSize);
  int used = static_cast<int>(length);
  return length > 0 && length < static_cast<unsigned>(kTextSize) &&
         Append(interpreter, used, L"\\cmd.exe");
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

// CreateProcessW takes 32,767 characters with the terminating NUL; cmd.exe
// runs nothing of a line longer than 8,191.
const int kLongestCommandLine = 32766;
const int kLongestInterpreterLine = 8191;

// The program's path in quotes, then the tail as typed; `arguments` is where
// the tail begins. For a batch file, `interpreter` is given that line.
bool BuildCommandLine(const wchar_t* path, const wchar_t* tail, const wchar_t* interpreter,
                      wchar_t* line, const wchar_t*& arguments) {
  int used = 0;
  line[0] = L'\0';
  if (interpreter && (!Append(line, used, L"\"") || !Append(line, used, interpreter) ||
                      !Append(line, used, L"\" /d /e:on /v:off /s /c \""))) {
    return false;
  }
  if (!Append(line, used, L"\"") || !Append(line, used, path) || !Append(line, used, L"\"")) {
    return false;
  }
  if (*tail && !Append(line, used, L" ")) return false;
  arguments = line + used;
  const bool appended =
      interpreter ? AppendForBatchFile(line, used, tail) : Append(line, used, tail);
  if (!appended || (interpreter && !Append(line, used, L"\""))) return false;
  return used <= (interpreter ? kLongestInterpreterLine : kLongestCommandLine);
}

// ========================================================================
// Path forms: long paths, their short form, a GUI program's folder
// ========================================================================

// Without a manifest of its own the launcher reaches a path of MAX_PATH or
// more only in the \\?\ form. That form takes no relative parts and no
// forward slashes, so the full path is written after the prefix; a UNC path
// \\server\share becomes \\?\UNC\server\share, its first backslash dropped.
// A path already in a device form (\\?\ or \\.\) is left as it is: the
// same rule as the manager's ExtendedLengthPath (manager/long_path.h), so a
// program is started by the form in which zelk-plus found it.
void LongPathForm(const wchar_t* path, wchar_t* file) {
  int used = 0;
  file[0] = L'\0';
  const bool device = wcsncmp(path, L"\\\\?\\", 4) == 0 || wcsncmp(path, L"\\\\.\\", 4) == 0;
  if (wcslen(path) >= 260 && !device) {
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
    // \\?\UNC\server\x is \\server\x: the text from the prefix's "C" on,
    // with that "C" turned into the first backslash.
    text += 6;
    shortForm[6] = L'\\';
  } else if (wcsncmp(text, L"\\\\?\\", 4) == 0) {
    text += 4;
  }
  if (wcslen(text) >= 260) return false;
  wmemmove(shortForm, text, wcslen(text) + 1);
  return true;
}

// A final path as cmd.exe takes it, without the \\?\ prefix that
// GetFinalPathNameByHandleW gives; false for a path without its volume.
bool WithoutExtendedPrefix(const wchar_t* path, wchar_t* plain) {
  int used = 0;
  plain[0] = L'\0';
  if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
    return Append(plain, used, L"\\") && Append(plain, used, path + 7);
  }
  return wcsncmp(path, L"\\\\?\\", 4) == 0 && Append(plain, used, path + 4);
}

// The folder a GUI program starts in; empty (the current folder) when there
// is none or when it is too long to be a current folder. A current folder
// keeps its backslash and a NUL within MAX_PATH (260); the bound here lets
// through folders of up to 257 characters with the backslash, and a longer
// one starts the program in zelk's current folder instead of failing.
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

// ========================================================================
// Program kind and job: GUI or console, App execution aliases, the job
// that ends a console program with zelk
// ========================================================================

// The subsystem the PE header gives (2 for a GUI program), 0 when the
// header cannot be read. The DOS header keeps the PE header's offset at 60
// (e_lfanew, 32 bits); there "PE\0\0" is followed by the 20-byte file
// header and the optional header, whose Subsystem field lies at 68 in both
// PE32 and PE32+: byte 92 on.
int ImageSubsystem(const wchar_t* file) {
  HANDLE handle = win32::CreateFileW(file, win32::kGenericRead, win32::kShareAll, nullptr,
                                     win32::kOpenExisting, 0, nullptr);
  if (handle == reinterpret_cast<HANDLE>(-1)) return 0;
  unsigned char dos[64];
  unsigned char pe[94];
  DWORD read = 0;
  int subsystem = 0;
  if (win32::ReadFile(handle, dos, sizeof(dos), &read, nullptr) && read == sizeof(dos) &&
      dos[0] == 'M' && dos[1] == 'Z') {
    const long offset = dos[60] | dos[61] << 8 | dos[62] << 16 | dos[63] << 24;
    if (win32::SetFilePointer(handle, offset, nullptr, 0) != 0xFFFFFFFF &&
        win32::ReadFile(handle, pe, sizeof(pe), &read, nullptr) && read == sizeof(pe) &&
        pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0) {
      subsystem = pe[92] | pe[93] << 8;
    }
  }
  win32::CloseHandle(handle);
  return subsystem;
}

// Anything unreadable counts as a console program and is waited for.
bool IsGuiImage(const wchar_t* file) { return ImageSubsystem(file) == 2; }

// The program an App execution alias names, from the alias's reparse data:
// the tag, the data's length in 16 bits and 16 reserved bits, then version 3
// and NUL-ended strings: the package's family name, the application's user
// model id, the target's path and the application's type, "0" for a desktop
// program packaged and "1" to "3" for a UWP app, which `uwp` tells. False
// for anything else.
bool AppExecLinkTarget(const unsigned char* data, DWORD size, wchar_t* target, bool& uwp) {
  uwp = false;
  if (size < 12) return false;
  const DWORD tag = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
  const DWORD end = 8 + (data[4] | data[5] << 8);
  if (tag != win32::kTagAppExecLink || end > size || (data[8] | data[9] << 8) != 3 ||
      (data[10] | data[11] << 8) != 0) {
    return false;
  }
  int string = 0;
  int length = 0;
  wchar_t type = L'\0';
  int typeLength = 0;
  for (DWORD at = 12; at + 1 < end && string < 4; at += 2) {
    const wchar_t c = static_cast<wchar_t>(data[at] | data[at + 1] << 8);
    if (string == 2 && c != L'\0') {
      if (length == kTextSize - 1) return false;
      target[length++] = c;
    }
    if (string == 3 && c != L'\0' && typeLength++ == 0) type = c;
    if (c == L'\0' && ++string == 4) uwp = typeLength == 1 && type >= L'1' && type <= L'3';
  }
  target[length] = L'\0';
  return string >= 3 && length > 0;
}

wchar_t g_aliasTarget[kTextSize];

// Whether the App execution alias of this reparse data starts a GUI
// program: the header of the program it names says; where that cannot be
// read (a packaged program's files are often open only to its package's own
// processes), a UWP app has a window of its own, while a desktop program
// may be either and counts as a console program, like any unreadable file.
// False for other data.
bool JudgeAppExecLink(const unsigned char* data, DWORD size, bool& gui) {
  bool uwp = false;
  if (!AppExecLinkTarget(data, size, g_aliasTarget, uwp)) return false;
  const int subsystem = ImageSubsystem(g_aliasTarget);
  gui = subsystem != 0 ? subsystem == 2 : uwp;
  return true;
}

// Whether the App execution alias `file` starts a GUI program; false for
// any other file.
bool ReadAppExecLink(const wchar_t* file, bool& gui) {
  HANDLE handle = win32::CreateFileW(file, 0, win32::kShareAll, nullptr, win32::kOpenExisting,
                                     win32::kOpenReparsePoint | win32::kBackupSemantics, nullptr);
  if (handle == reinterpret_cast<HANDLE>(-1)) return false;
  static unsigned char data[win32::kReparseDataMaximum];
  DWORD size = 0;
  const bool read = win32::DeviceIoControl(handle, win32::kGetReparsePoint, nullptr, 0, data,
                                           sizeof(data), &size, nullptr);
  win32::CloseHandle(handle);
  return read && JudgeAppExecLink(data, size, gui);
}

// An App execution alias (a reparse point in WindowsApps, with no PE header
// to read) is judged by its own data.
bool IsGuiProgram(const wchar_t* file, DWORD attributes) {
  bool gui = false;
  if ((attributes & win32::kAttributeReparsePoint) && ReadAppExecLink(file, gui)) return gui;
  return IsGuiImage(file);
}

// What a start runs: the program, the interpreter with the file as a batch
// file, or nothing.
enum class ProgramKind { kProgram, kBatchFile, kRefused };

// The kind of a registered file, from its path as resolved, the final path
// of the file behind it, links followed (nullptr when it cannot be had),
// and whether that file begins with "MZ". Windows runs such a file as a
// program whatever its name, and a file without it only as a batch file,
// when the name it was given says so; cmd.exe then reads the file as one by
// the name it is given. So a batch file is one whose final path names one,
// given to the interpreter by its registered name where that names one too,
// else by its final path. A name that Windows would give the interpreter
// for a file not judged a batch file is refused, and anything else is left
// to CreateProcessW, which refuses what it cannot run.
ProgramKind KindOfFile(const wchar_t* resolved, const wchar_t* final, bool image,
                       wchar_t* batchFile) {
  if (image) return ProgramKind::kProgram;
  static wchar_t finalFile[kTextSize];
  if (final && IsRunnableBatchFile(final, finalFile)) {
    if (IsRunnableBatchFile(resolved, batchFile)) return ProgramKind::kBatchFile;
    return WithoutExtendedPrefix(finalFile, batchFile) ? ProgramKind::kBatchFile
                                                       : ProgramKind::kRefused;
  }
  const bool named =
      HasBatchSuffix(resolved, wcslen(resolved)) || IsRunnableBatchFile(resolved, batchFile);
  return named ? ProgramKind::kRefused : ProgramKind::kProgram;
}

wchar_t g_resolved[kTextSize];
wchar_t g_finalPath[kTextSize];

// The kind of the program at `path`, opened as `file`, by one open that
// follows links as Windows' own start does; the final path is asked for
// only of a file that is no program image. `batchFile` receives the batch
// file's name for the interpreter; `error` why a file is refused.
ProgramKind JudgeProgramKind(const wchar_t* path, const wchar_t* file, wchar_t* batchFile,
                             DWORD& error) {
  IsBatchFile(path, g_resolved);
  g_finalPath[0] = L'\0';
  bool image = false;
  error = 0;
  HANDLE handle = win32::CreateFileW(file, win32::kGenericRead, win32::kShareAll, nullptr,
                                     win32::kOpenExisting, 0, nullptr);
  if (handle == reinterpret_cast<HANDLE>(-1)) {
    error = win32::GetLastError();
  } else {
    unsigned char head[2];
    DWORD read = 0;
    image = win32::ReadFile(handle, head, sizeof(head), &read, nullptr) && read == sizeof(head) &&
            head[0] == 'M' && head[1] == 'Z';
    // A volume without a drive letter has no DOS form; the name without
    // the volume still says what the file is.
    for (DWORD flags : {win32::kVolumeNameDos, win32::kVolumeNameNone}) {
      if (image || g_finalPath[0]) break;
      const DWORD length = win32::GetFinalPathNameByHandleW(handle, g_finalPath, kTextSize, flags);
      if (length == 0 || length >= static_cast<DWORD>(kTextSize)) {
        error = length == 0 ? win32::GetLastError() : win32::kErrorCommandLineTooLong;
        g_finalPath[0] = L'\0';
      }
    }
    win32::CloseHandle(handle);
  }
  const ProgramKind kind =
      KindOfFile(g_resolved, g_finalPath[0] ? g_finalPath : nullptr, image, batchFile);
  if (g_finalPath[0]) error = win32::kErrorBadExeFormat;
  return kind;
}

// A job that ends the program, and whatever it starts, when its last handle
// closes: when zelk ends, however it ends.
HANDLE CreateKillOnCloseJob() {
  HANDLE job = win32::CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  win32::JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // A program may still start a child outside the job on purpose, as
  // installers and browsers do.
  limits.LimitFlags = win32::kJobKillOnClose | win32::kJobBreakawayOk;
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

// Waits for the program to end and gives its exit code. The handle stays
// open: zelk ends right after, and the console handler may still wait on it.
int WaitForExitCode(HANDLE process) {
  win32::WaitForSingleObject(process, win32::kInfinite);
  DWORD code = 1;
  win32::GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

// ========================================================================
// Elevation
// ========================================================================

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
    return kZelkFailure;
  }
  if (!info.hProcess) return kZelkSuccess;
  if (!wait) {
    win32::CloseHandle(info.hProcess);
    return kZelkSuccess;
  }
  return WaitForExitCode(info.hProcess);
}

// ========================================================================
// Start
// ========================================================================

wchar_t g_file[kTextSize];
wchar_t g_shortFile[kTextSize];
wchar_t g_folder[kTextSize];
wchar_t g_commandLine[kTextSize];
wchar_t g_batchFile[kTextSize];
wchar_t g_interpreter[kTextSize];

// Created suspended, so that it starts only once it is in the job.
bool CreateSuspended(const wchar_t* file, bool inheritHandles,
                     win32::PROCESS_INFORMATION& process) {
  win32::STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  return win32::CreateProcessW(file, g_commandLine, nullptr, nullptr, inheritHandles,
                               win32::kCreateSuspended, nullptr, g_folder[0] ? g_folder : nullptr,
                               &startup, &process);
}

// The command line of the program, or of the interpreter for a batch file,
// in g_commandLine; false once the reason is printed. `arguments` is where
// the tail begins in it.
bool PrepareCommandLine(const wchar_t* path, const wchar_t* tail, bool batch,
                        const wchar_t*& arguments) {
  if (batch && !CanPassToBatchFile(g_batchFile, tail)) {
    printf("无法把参数安全地传给批处理文件: ");
    PrintWide(path);
    printf("\n原因: 命令解释器会展开参数中的 %%...%% 或在换行处截断。\n");
    return false;
  }
  if (batch && !InterpreterPath(g_interpreter)) {
    PrintStartFailure("无法启动", path, win32::GetLastError());
    return false;
  }
  if (!BuildCommandLine(batch ? g_batchFile : path, tail, batch ? g_interpreter : nullptr,
                        g_commandLine, arguments)) {
    PrintStartFailure("无法启动", path, win32::kErrorCommandLineTooLong);
    return false;
  }
  return true;
}

// Creates the program suspended, puts a console program in its job, resumes
// it and, with `wait`, waits for it: its exit code, or zelk's own.
int RunCommandLine(const wchar_t* path, const wchar_t* arguments, bool batch, bool gui, bool wait) {
  HANDLE job = gui ? nullptr : CreateKillOnCloseJob();
  win32::PROCESS_INFORMATION process = {};
  FlushAndRestoreConsole();
  NoteConsoleInput();
  if (!EnterStartGate()) AwaitEnd();
  bool started = CreateSuspended(batch ? g_interpreter : g_file, wait, process);
  const DWORD error = started ? 0 : win32::GetLastError();
  if (!started && !batch && error != win32::kErrorElevationRequired &&
      ShortPathForm(g_file, g_shortFile)) {
    started = CreateSuspended(g_shortFile, wait, process);
  }
  if (started) __atomic_store_n(&g_startingProgram, process.hProcess, __ATOMIC_SEQ_CST);
  LeaveStartGate();
  if (!started) {
    if (job) win32::CloseHandle(job);
    if (error == win32::kErrorElevationRequired) {
      return StartElevated(path, arguments, g_folder, wait);
    }
    PrintStartFailure("无法启动", path, error);
    return kZelkFailure;
  }
  // Inside a job that refuses a nested one the program runs without it.
  if (job && !win32::AssignProcessToJobObject(job, process.hProcess)) {
    win32::CloseHandle(job);
    job = nullptr;
  }
  if (!gui) g_consoleProgram = process.hProcess;
  if (!TakeStartingProgram()) AwaitEnd();
  win32::ResumeThread(process.hThread);
  win32::CloseHandle(process.hThread);
  if (!wait) {
    win32::CloseHandle(process.hProcess);
    return kZelkSuccess;
  }
  const int code = WaitForExitCode(process.hProcess);
  if (job) ReleaseJob(job);
  return code;
}

// The file and its kind, the command line, then the run.
int StartProgram(const wchar_t* path, const wchar_t* tail, bool waitForGui) {
  LongPathForm(path, g_file);
  const DWORD attributes = win32::GetFileAttributesW(g_file);
  if (attributes == win32::kInvalidAttributes) {
    PrintStartFailure("程序文件不存在", path, win32::GetLastError());
    return kZelkFailure;
  }
  DWORD refusal = 0;
  const ProgramKind kind = JudgeProgramKind(path, g_file, g_batchFile, refusal);
  if (kind == ProgramKind::kRefused) {
    PrintStartFailure("无法启动", path, refusal);
    return kZelkFailure;
  }
  const bool batch = kind == ProgramKind::kBatchFile;
  const bool gui = !batch && IsGuiProgram(g_file, attributes);
  g_folder[0] = L'\0';
  if (gui) OwnFolder(path, g_folder);
  const wchar_t* arguments = L"";
  if (!PrepareCommandLine(path, tail, batch, arguments)) return kZelkFailure;
  return RunCommandLine(path, arguments, batch, gui, !gui || waitForGui);
}

// ========================================================================
// Build record: a word when zelk.exe may not know the map's names
// ========================================================================

// zelk-plus writes zelk_build.txt beside zelk.exe after every good rebuild:
// "zelk.exe ", "zelk_data.cpp " and, when the table came from the map file
// as it was, "exe-map.json ", each with the file's size and 64-bit FNV-1a
// digest, a line each. Read only where no program starts: a start pays
// nothing for it.

// Unoptimised: a millisecond more on a list does not show, and this halves
// what the record's reading adds to every rebuild.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O0")
#endif

const int kRecordSize = 512;
char g_record[kRecordSize];
unsigned char g_block[1 << 16];
wchar_t g_besideFile[kTextSize];

// The file `name` beside zelk.exe (zelk.exe itself for ""): its
// "<key><size> <digest>\n" as zelk-plus writes it into `line`, a missing file
// as an empty one, and its first bytes into `text` when given. False when it
// cannot be read.
bool StampBeside(const wchar_t* name, const char* key, char* line, char* text) {
  DWORD used = win32::GetModuleFileNameW(nullptr, g_besideFile, kTextSize);
  if (used == 0 || used >= static_cast<DWORD>(kTextSize) - 16) return false;
  if (name[0]) {
    while (used > 0 && g_besideFile[used - 1] != L'\\') --used;
    wcscpy(g_besideFile + used, name);
  }
  HANDLE file = win32::CreateFileW(g_besideFile, win32::kGenericRead, win32::kShareAll, nullptr,
                                   win32::kOpenExisting, 0, nullptr);
  const bool opened = file != reinterpret_cast<HANDLE>(-1);
  bool good = opened || win32::GetLastError() == win32::kErrorFileNotFound;
  unsigned long long length = 0, digest = 14695981039346656037ull;
  DWORD read = 0;
  while (opened && (good = win32::ReadFile(file, g_block, sizeof(g_block), &read, nullptr)) &&
         read > 0) {
    for (DWORD i = 0; i < read; ++i, ++length) {
      if (text && length < kRecordSize - 1) text[length] = static_cast<char>(g_block[i]);
      digest = (digest ^ g_block[i]) * 1099511628211ull;
    }
  }
  if (opened) win32::CloseHandle(file);
  if (text) text[length < kRecordSize - 1 ? length : kRecordSize - 1] = '\0';
  snprintf(line, 96, "%s%llu %016llx\n", key, length, digest);
  return good;
}

// Where `text` goes on after `prefix`, or null when it does not begin so.
const char* After(const char* text, const char* prefix) {
  while (*prefix && *text == *prefix) ++text, ++prefix;
  return *prefix ? nullptr : text;
}

// One line after a list or a name not found when the table may be stale:
// unless the record names this zelk.exe and the map file as it is now, the
// way to rebuild, saying whether the record names another map or nothing is
// known.
void PrintBuildHint() {
  char line[96];
  const char* map = nullptr;
  if (StampBeside(L"zelk_build.txt", "", line, g_record) &&
      StampBeside(L"", "zelk.exe ", line, nullptr)) {
    map = After(g_record, line);
  }
  // The data source's line, whatever it says: zelk cannot know the bytes its
  // table came from.
  while (map && *map && *map != '\n') ++map;
  if (map && (!*map || !After(++map, "exe-map.json ") ||
              !StampBeside(L"exe-map.json", "exe-map.json ", line, nullptr))) {
    map = nullptr;
  }
  if (map && After(map, line)) return;
  if (map) {
    printf("zelk.exe 与已注册的程序不一致，运行 zelk-plus --rebuild 可重新编译。\n");
  } else {
    printf("无法确认 zelk.exe 与已注册的程序一致，运行 zelk-plus --rebuild 可重新编译。\n");
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// ========================================================================
// Names: the closest ones when nothing matches, and completion
// ========================================================================

// ASCII letters in either case are the same letter, as in the table's
// lookups; nothing else is folded.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// Where `text` first occurs in `name`, ASCII folded; -1 when it does not.
int FindFolded(const wchar_t* name, const wchar_t* text) {
  for (int at = 0;; ++at) {
    int i = 0;
    while (text[i] && FoldAscii(name[at + i]) == FoldAscii(text[i])) ++i;
    if (!text[i]) return at;
    if (!name[at]) return -1;
  }
}

// Three rows of the distance table: the one being filled and the two before
// it, which an adjacent transposition reaches back to. A measured name is at
// most a third longer than the text, which fits on a command line.
const int kRowSize = 2 * kTextSize;
int g_rows[3][kRowSize];

// The optimal string alignment distance between `a` and `b` (insertions,
// deletions, substitutions and adjacent transpositions, one each, ASCII
// folded), or `bound` + 1 when it exceeds `bound`. Only the cells within
// `bound` of the diagonal can hold `bound` or less, so only they are filled,
// and no row's cell is smaller than the least of the row before: the work
// stops at a row whose every cell exceeds `bound`.
int EditDistance(const wchar_t* a, int n, const wchar_t* b, int m, int bound) {
  const int over = bound + 1;
  if (m - n > bound || n - m > bound || m >= kRowSize) return over;
  int* before = g_rows[0];  // row i - 2
  int* last = g_rows[1];    // row i - 1
  int* row = g_rows[2];     // row i
  for (int j = 0; j <= m && j <= bound + 1; ++j) last[j] = j <= bound ? j : over;
  for (int i = 1; i <= n; ++i) {
    const int low = i - bound > 1 ? i - bound : 1;
    const int high = i + bound < m ? i + bound : m;
    row[low - 1] = low == 1 && i <= bound ? i : over;
    int least = row[low - 1];
    const wchar_t c = FoldAscii(a[i - 1]);
    for (int j = low; j <= high; ++j) {
      const wchar_t d = FoldAscii(b[j - 1]);
      int cell = last[j - 1] + (c == d ? 0 : 1);
      if (last[j] + 1 < cell) cell = last[j] + 1;
      if (row[j - 1] + 1 < cell) cell = row[j - 1] + 1;
      if (i > 1 && j > 1 && c == FoldAscii(b[j - 2]) && FoldAscii(a[i - 2]) == d &&
          before[j - 2] + 1 < cell) {
        cell = before[j - 2] + 1;
      }
      row[j] = cell < over ? cell : over;
      if (row[j] < least) least = row[j];
    }
    if (high < m) row[high + 1] = over;  // the next row reads it above its band
    if (least > bound) return over;
    int* const oldest = before;
    before = last;
    last = row;
    row = oldest;
  }
  return last[m];
}

// Up to three entries whose names lie within max(1, length / 3) edits of
// `text`, its length counted in UTF-16 units: closest first, and in table
// order among equals. How many there are.
int ClosestNames(const ExeEntry* entries, int count, const wchar_t* text,
                 const ExeEntry* closest[3]) {
  const int n = static_cast<int>(wcslen(text));
  int bound = n / 3 > 1 ? n / 3 : 1;
  int distances[3];
  int found = 0;
  for (int k = 0; k < count && bound >= 0; ++k) {
    const wchar_t* name = entries[k].name;
    const int distance = EditDistance(text, n, name, static_cast<int>(wcslen(name)), bound);
    if (distance > bound) continue;
    int at = found < 3 ? found : 2;
    while (at > 0 && distances[at - 1] > distance) {
      distances[at] = distances[at - 1];
      closest[at] = closest[at - 1];
      --at;
    }
    distances[at] = distance;
    closest[at] = &entries[k];
    if (found < 3) ++found;
    // A later name ties with the third only to lose to it by table order.
    if (found == 3) bound = distances[2] - 1;
  }
  return found;
}

void PrintNoMatch(const wchar_t* name) {
  printf("未找到程序: ");
  PrintWide(name);
  printf("\n");
  const ExeEntry* closest[3];
  const int count = ClosestNames(g_exeMap, g_exeCount, name, closest);
  if (count > 0) {
    printf("你是不是要找: ");
    for (int i = 0; i < count; ++i) {
      if (i > 0) printf(", ");
      PrintWide(closest[i]->name);
    }
    printf("\n");
  }
  printf("输入 zelk 查看所有程序。\n");
  PrintBuildHint();
}

// Not on the way to a program: unoptimised, which a user cannot see and
// every rebuild gains by.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O0")
#endif

// A name in ASCII alone, which reads alike in every console encoding:
// printable ASCII as it is, a backslash and every other UTF-16 unit as
// \uXXXX, which PowerShell's [regex]::Unescape turns back, as even its
// ConstrainedLanguage allows.
void PrintInAscii(const wchar_t* name) {
  char bytes[512];
  int used = 0;
  for (const wchar_t* c = name; *c; ++c) {
    if (used > static_cast<int>(sizeof(bytes)) - 6) {
      fwrite(bytes, 1, used, stdout);
      used = 0;
    }
    if (*c >= 0x20 && *c < 0x7F && *c != L'\\') {
      bytes[used++] = static_cast<char>(*c);
      continue;
    }
    bytes[used++] = '\\';
    bytes[used++] = 'u';
    for (int shift = 12; shift >= 0; shift -= 4) {
      bytes[used++] = "0123456789ABCDEF"[(*c >> shift) & 15];
    }
  }
  if (used > 0) fwrite(bytes, 1, used, stdout);
}

// The names that begin with `text`, then those that only hold it, each in
// table order, one a line; with `codes` all on one line, as PrintInAscii
// writes them and apart by \u0000 (NUL, which no name holds), so that
// PowerShell decodes the whole answer in one call.
int Complete(const wchar_t* text, bool codes) {
  int found = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < g_exeCount; ++i) {
      const int at = FindFolded(g_exeMap[i].name, text);
      if (pass == 0 ? at == 0 : at > 0) {
        if (!codes) {
          PrintWide(g_exeMap[i].name);
          printf("\n");
          continue;
        }
        if (!g_exeMap[i].name[0]) continue;  // nothing to offer
        if (found++ > 0) fputs("\\u0000", stdout);
        PrintInAscii(g_exeMap[i].name);
      }
    }
  }
  if (found > 0) printf("\n");
  return kZelkSuccess;
}

wchar_t g_codesText[kTextSize];

// --complete-codes: the text comes as one decimal UTF-16 unit an argument,
// so that no shell on the way can take it for its own syntax (PowerShell
// drops a "--%" and expands a leading "~"); the names go out in ASCII, as
// PrintInAscii writes them.
int CompleteCodes(int argc, wchar_t** argv) {
  int length = 0;
  for (int k = 2; k < argc; ++k) {
    unsigned long unit = 0;
    const wchar_t* digit = argv[k];
    while (*digit >= L'0' && *digit <= L'9' && unit <= 0xFFFF) unit = unit * 10 + (*digit++ - L'0');
    if (*digit || digit == argv[k] || unit == 0 || unit > 0xFFFF || length + 1 >= kTextSize) {
      printf("不是字符代码: ");
      PrintWide(argv[k]);
      printf("\n");
      return kZelkFailure;
    }
    g_codesText[length++] = static_cast<wchar_t>(unit);
  }
  g_codesText[length] = L'\0';
  return Complete(g_codesText, true);
}

// Completion of the names after zelk (the profile's alias, zelk.exe or a
// path to it), after its --wait and --path, and after zelk-plus --remove.
// It asks zelk --complete-codes, so that neither the typed text nor the
// names pass through an encoding or PowerShell's argument rules, and holds
// to what PowerShell's ConstrainedLanguage allows (no closures, no methods
// but on its core types, plain strings in place of CompletionResult there),
// as locked-down machines run the profile in it. A zelk that is missing or
// fails offers nothing and shows nothing. Only ASCII here, which every code
// page reads alike.
const char kPowerShellCompletion[] =
    R"ps(# zelk: completion of registered names for zelk and zelk-plus --remove.
# Load it from the PowerShell profile:
#   try { $zelkScript = zelk --completion powershell 2>$null | Out-String; if ($LASTEXITCODE -ne 0) { throw } Invoke-Expression $zelkScript } catch { Write-Warning 'zelk --completion powershell did not run: no completion of zelk names' }

Register-ArgumentCompleter -Native -CommandName 'zelk', 'zelk.exe', 'zelk-plus', 'zelk-plus.exe' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    # The command as typed: a name or a path, maybe quoted, maybe with .exe.
    $command = $commandAst.CommandElements[0].Extent.Text -replace '^[''"]|[''"]$', '' `
        -replace '^.*[\\/]', '' -replace '\.exe$', ''
    # The words typed before the one being completed, the command first.
    $before = @($commandAst.CommandElements | Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.Extent.Text })
    if ($command -eq 'zelk') {
        if (-not ($before.Count -eq 1 -or
                ($before.Count -eq 2 -and @('--wait', '--path') -contains $before[1]))) { return }
    } elseif (-not ($before.Count -eq 2 -and @('--remove', '-r') -contains $before[1])) {
        return
    }
    # A word begun with a quote, curly ones too; PowerShell 7 hands it on
    # closed with a quote of its own.
    $text = [string]$wordToComplete -replace '^[''"\u2018-\u201E](.*?)[''"\u2018-\u201E]?$', '$1'
    $codes = @([int[]][char[]]$text)
    $exitCode = $global:LASTEXITCODE
    $lines = @()
    try {
        # Local to this completion: a failing zelk is no error to stop on.
        $ErrorActionPreference = 'Continue'
        $PSNativeCommandUseErrorActionPreference = $false
        $lines = @(zelk --complete-codes @codes 2>$null)
        if ($LASTEXITCODE -ne 0) { $lines = @() }
    } catch {
        $lines = @()
    } finally {
        $global:LASTEXITCODE = $exitCode
    }
    if ($lines.Count -eq 0) { return }
    # The whole answer decoded at once, not name by name: for thousands of
    # names a loop would cost more than the call.
    try {
        $names = @([regex]::Unescape(-join $lines) -split '\x00')
    } catch {
        return
    }
    # Bare, PowerShell would read more than the name into blanks, its
    # operators, any of its quotes (the curly ones too), a leading dash (a
    # parameter, also as an en or em dash) and a leading ~ (the home folder).
    # Such a name goes inside single quotes, where each single quote of any
    # kind is doubled; no other name holds one.
    $special = '[\s''"`$&|;,(){}<>@#\u2018-\u201E]'
    $leading = '[-\u2013-\u2015~]'
    $quoted = @($names -match "$special|^$leading")
    # The full language makes the CompletionResult objects in one cast (and
    # with ::new, not the slow New-Object, one that lists a quoted name
    # bare); ConstrainedLanguage allows neither, and PowerShell makes them of
    # plain strings, listed as they are inserted.
    $full = $ExecutionContext.SessionState.LanguageMode -eq 'FullLanguage'
    if ($quoted.Count -eq 0) {
        if ($full) { return [System.Management.Automation.CompletionResult[]]$names }
        return $names
    }
    $completions = $names -replace '[''\u2018-\u201B]', '$0$0' -replace "(?s)^(?=$leading|.*?$special).*", '''$0'''
    if ($full) {
        $completions = [System.Management.Automation.CompletionResult[]]$completions
        $at = -1
        foreach ($name in $quoted) {
            $at = [array]::IndexOf($names, $name, $at + 1)
            $completions[$at] = [System.Management.Automation.CompletionResult]::new(
                $completions[$at].CompletionText, $name, 'ParameterValue', $name)
        }
    }
    $completions
}
)ps";

int PrintCompletion(const wchar_t* shell) {
  if (shell && _wcsicmp(shell, L"powershell") == 0) {
    fputs(kPowerShellCompletion, stdout);
    return kZelkSuccess;
  }
  printf("未知选项: --completion");
  if (shell) {
    printf(" ");
    PrintWide(shell);
  }
  printf("\n输入 zelk --help 查看用法。\n");
  return kZelkFailure;
}

// ========================================================================
// Dispatch: the list, the help, a name to a program
// ========================================================================

// The release this source belongs to; a test holds it to the project's
// version, since the launcher is compiled on the user's machine from the
// shipped source alone.
const char kVersion[] = "0.1.0";

void PrintVersion() { printf("zelk %s\n", kVersion); }

void PrintUsage() {
  printf("\nzelk - 按名称启动已注册的程序\n\n");
  printf("用法:\n");
  printf("  zelk                          列出所有程序\n");
  printf("  zelk <名称> [参数...]         启动程序，名称可只写一部分\n");
  printf("  zelk --wait <名称> [参数...]  启动并等待图形界面程序结束\n");
  printf("  zelk --path <名称>            显示程序的路径，不启动它\n");
  printf("  zelk --complete <文本>        列出以文本开头或含有文本的名称\n");
  printf("  zelk --completion powershell  输出 PowerShell 的名称补全脚本\n");
  printf("  zelk --version                显示版本\n");
  printf("  zelk --help                   显示帮助\n\n");
  printf("添加或移除程序: zelk-plus --help\n");
}

int ListPrograms() {
  printf("\n已注册 %d 个程序:\n\n", g_exeCount);
  if (g_exeCount == 0) printf("  用 zelk-plus <exe路径> 添加程序。\n");
  // The empty text matches every entry, in table order.
  const std::vector<const ExeEntry*> all = FuzzyFind(L"");
  PrintProgramTable(all.data(), static_cast<int>(all.size()));
  PrintBuildHint();
  return kZelkSuccess;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// The path of the program `name` stands for: the entry of that exact name,
// else the only one whose name holds it. Otherwise says why and gives
// nullptr. `announce` shows which entry a partial name found.
const wchar_t* FindProgram(const wchar_t* name, bool announce) {
  const wchar_t* path = FindExe(name);
  if (path) return path;
  // An empty text would match every name.
  if (!name[0]) {
    PrintNoMatch(name);
    return nullptr;
  }
  const std::vector<const ExeEntry*> found = FuzzyFind(name);
  const int count = static_cast<int>(found.size());
  if (count == 0) {
    PrintNoMatch(name);
    return nullptr;
  }
  if (count > 1) {
    printf("\"");
    PrintWide(name);
    printf("\" 匹配到 %d 个程序:\n\n", count);
    PrintProgramTable(found.data(), count);
    printf("\n请输入更完整的名称。\n");
    return nullptr;
  }
  const ExeEntry* entry = found.data()[0];
  if (announce) {
    printf("匹配到: ");
    PrintWide(entry->name);
    printf("\n  -> ");
    PrintWide(entry->path);
    printf("\n");
  }
  return entry->path;
}

int Run(int argc, wchar_t** argv) {
  const wchar_t* option = argc > 1 ? argv[1] : L"";
  if (wcscmp(option, L"--complete") == 0) return Complete(argc > 2 ? argv[2] : L"", false);
  if (wcscmp(option, L"--complete-codes") == 0) return CompleteCodes(argc, argv);
  if (wcscmp(option, L"--completion") == 0) return PrintCompletion(argc > 2 ? argv[2] : nullptr);
  const bool waitForGui = wcscmp(option, L"--wait") == 0;
  const bool pathOnly = wcscmp(option, L"--path") == 0;
  const int first = waitForGui || pathOnly ? 2 : 1;
  if (argc <= first) {
    if (first == 1) return ListPrograms();
    PrintUsage();
    return kZelkFailure;
  }
  const wchar_t* name = argv[first];
  if (wcscmp(name, L"--help") == 0 || wcscmp(name, L"-h") == 0) {
    PrintUsage();
    return kZelkSuccess;
  }
  if (wcscmp(name, L"--version") == 0) {
    PrintVersion();
    return kZelkSuccess;
  }
  // Names never begin with "-".
  if (name[0] == L'-') {
    printf("未知选项: ");
    PrintWide(name);
    printf("\n输入 zelk --help 查看用法。\n");
    return kZelkFailure;
  }
  const wchar_t* path = FindProgram(name, !pathOnly);
  if (!path) return kZelkFailure;
  if (pathOnly) {
    PrintWide(path);
    printf("\n");
    return kZelkSuccess;
  }
  // The rest goes on as typed, not as the runtime's argv put back together.
  return StartProgram(path, ArgumentsAfter(win32::GetCommandLineW(), first), waitForGui);
}

// Only the table's lookups allocate, before anything starts, so nothing is
// left halfway: one line, as zelk-plus and zelk-path end then. A handler
// rather than a catch, whose tables every rebuild would compile.
void StopForLackOfMemory() {
  printf("内存不足，操作未完成。\n");
  FlushAndRestoreConsole();
  win32::TerminateProcess(win32::GetCurrentProcess(), kZelkFailure);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Large blocks: a console takes a long list far faster that way.
  setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  g_userOutputCp = win32::GetConsoleOutputCP();
  // Before UTF-8 is set, so that no way out leaves the console in it.
  win32::SetConsoleCtrlHandler(OnConsoleEvent, 1);
  UseUtf8Output();
  std::set_new_handler(StopForLackOfMemory);
  const int code = Run(argc, argv);
  FlushAndRestoreConsole();
  return code;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
