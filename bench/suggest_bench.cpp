// Times what a run that finds no program adds for its suggestions: the
// closest names to the typed text among 10,000 entries, named as the manager
// names them, against the lookup that run already makes (the generated
// FuzzyFind's work). The launcher's source is compiled in, its entry point
// renamed, so the figure is its own code's. It brings its own Win32
// declarations, so nothing here may include <windows.h>.
#include "zelk_main_test_support.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <string>

namespace {

std::vector<std::wstring> g_names;
std::vector<ExeEntry> g_table;

// As perf_data.cpp lays out the 10,000 entries.
void MakeTable() {
  for (int k = 0; k < 10000; ++k) {
    g_names.push_back((k % 2 == 0 ? L"app-" : L"工具-") + std::to_wstring(k));
  }
  for (const std::wstring& name : g_names) g_table.push_back({name.c_str(), L"C:\\x.exe"});
}

// The generated FuzzyFind's work: both lowered by towlower, then a search.
size_t Contains(const wchar_t* partial) {
  std::wstring lower = partial;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
  size_t found = 0;
  for (const ExeEntry& entry : g_table) {
    std::wstring name = entry.name;
    std::transform(name.begin(), name.end(), name.begin(), ::towlower);
    if (name.find(lower) != std::wstring::npos) ++found;
  }
  return found;
}

double Now() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(since).count();
}

template <typename Work>
double MedianMs(Work work) {
  std::vector<double> ms;
  for (int run = 0; run < 101; ++run) {
    const double start = Now();
    work();
    ms.push_back(Now() - start);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int wmain() {
  MakeTable();
  // Typos near many names, near none, in Chinese, and long enough for a
  // wide band.
  const wchar_t* const texts[] = {L"app-9999x", L"apq-123", L"notepad", L"工具-1234x",
                                  L"a-much-longer-name-typed-wrong"};
  double worst = 0;
  fprintf(stderr, "10,000 entries; median of 101 runs each\n");
  fprintf(stderr,
          "| text | suggestions | ms | lookup the run makes anyway, ms |\n|---|---|---:|---:|\n");
  for (const wchar_t* text : texts) {
    const ExeEntry* closest[3];
    int count = 0;
    const double suggest = MedianMs([&] {
      count = ClosestNames(g_table.data(), static_cast<int>(g_table.size()), text, closest);
    });
    const double lookup = MedianMs([&] { Contains(text); });
    std::string names;
    for (int i = 0; i < count; ++i) {
      char name[64];
      win32::WideCharToMultiByte(win32::kUtf8, 0, closest[i]->name, -1, name, sizeof(name), nullptr,
                                 nullptr);
      names += (i ? ", " : "") + std::string(name);
    }
    char shown[128];
    win32::WideCharToMultiByte(win32::kUtf8, 0, text, -1, shown, sizeof(shown), nullptr, nullptr);
    fprintf(stderr, "| %s | %s | %.3f | %.3f |\n", shown, names.c_str(), suggest, lookup);
    worst = std::max(worst, suggest);
  }
  fprintf(stderr, "suggestions at most %.3f ms: %s (target < 2 ms)\n", worst,
          worst < 2 ? "met" : "NOT MET");
  return worst < 2 ? 0 : 1;
}
