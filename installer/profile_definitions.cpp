#include "profile_definitions.h"

namespace {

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
