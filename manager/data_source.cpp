#include "data_source.h"

#include <cstdio>

#include "replace_file.h"
#include "utf8.h"

namespace {

const char kHead[] =
    "#include \"zelk_data.h\"\r\n"
    "#include <cwchar>\r\n"
    "#include <algorithm>\r\n"
    "\r\n"
    "const ExeEntry g_exeMap[] = {\r\n";

const char kTail[] =
    "};\r\n"
    "const int g_exeCount = sizeof(g_exeMap) / sizeof(g_exeMap[0]);\r\n"
    "const wchar_t* FindExe(const wchar_t* name) {\r\n"
    "    for (int i = 0; i < g_exeCount; i++) {\r\n"
    "        if (_wcsicmp(g_exeMap[i].name, name) == 0) return g_exeMap[i].path;\r\n"
    "    }\r\n"
    "    return nullptr;\r\n"
    "}\r\n"
    "std::vector<const ExeEntry*> FuzzyFind(const wchar_t* partial) {\r\n"
    "    std::vector<const ExeEntry*> results;\r\n"
    "    std::wstring plower(partial);\r\n"
    "    std::transform(plower.begin(), plower.end(), plower.begin(), ::towlower);\r\n"
    "    for (int i = 0; i < g_exeCount; i++) {\r\n"
    "        std::wstring name(g_exeMap[i].name);\r\n"
    "        std::wstring nlower = name;\r\n"
    "        std::transform(nlower.begin(), nlower.end(), nlower.begin(), ::towlower);\r\n"
    "        if (nlower.find(plower) != std::wstring::npos) results.push_back(&g_exeMap[i]);\r\n"
    "    }\r\n"
    "    return results;\r\n"
    "}\r\n";

// Names and paths alike: a hand-edited name may hold a backslash, a quote or
// a line break, and each must stay inside its literal. Octal escapes take at
// most three digits, so a digit after one is safe.
void AppendLiteralText(const std::string& text, std::string& out) {
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[5];
      snprintf(escape, sizeof(escape), "\\%03o", byte);
      out += escape;
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string FormatDataSource(const ProgramMap& map) {
  std::string text = kHead;
  for (const ProgramEntry& entry : map) {
    text += "    { L\"";
    AppendLiteralText(ToUtf8(entry.name), text);
    text += "\", L\"";
    AppendLiteralText(ToUtf8(entry.path), text);
    text += "\" },\r\n";
  }
  text += kTail;
  return text;
}

bool WriteDataSource(const std::wstring& path, const ProgramMap& map) {
  return WriteDataSourceText(path, FormatDataSource(map));
}

bool WriteDataSourceText(const std::wstring& path, const std::string& text) {
  return WriteFileReplacing(path, text);
}
