#include "powershell_words.h"

namespace {

struct Scanner {
  explicit Scanner(const std::wstring& script) : text(script) {}
  const std::wstring& text;
  size_t at = 0;
  std::vector<PowerShellStatement> statements;
  PowerShellStatement current;
  bool expression = false;  // the current statement began with a variable or a type
};

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

bool IsSingleQuote(wchar_t c) {
  return c == L'\'' || c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201B;
}

bool IsDoubleQuote(wchar_t c) { return c == L'"' || c == 0x201C || c == 0x201D || c == 0x201E; }

// The characters that end a word whatever it holds.
bool EndsWord(wchar_t c) {
  switch (c) {
    case L'\0':
    case L'\r':
    case L'\n':
    case L'&':
    case L'(':
    case L')':
    case L',':
    case L';':
    case L'{':
    case L'|':
    case L'}':
      return true;
    default:
      return IsPowerShellBlank(c);
  }
}

bool IsVariableStart(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
         c == L'_' || c == L'?' || c == L'$' || c == L'^' || c == L':' || c >= 0x80;
}

// Windows PowerShell 5.1's escapes; `e and `u{} came with PowerShell 6.
wchar_t Escaped(wchar_t c) {
  switch (c) {
    case L'0':
      return L'\0';
    case L'a':
      return L'\a';
    case L'b':
      return L'\b';
    case L'f':
      return L'\f';
    case L'n':
      return L'\n';
    case L'r':
      return L'\r';
    case L't':
      return L'\t';
    case L'v':
      return L'\v';
    default:
      return c;
  }
}

bool AtEnd(const Scanner& s) { return s.at >= s.text.size(); }

wchar_t Peek(const Scanner& s, size_t ahead = 0) {
  return s.at + ahead < s.text.size() ? s.text[s.at + ahead] : L'\0';
}

void EndStatement(Scanner& s, bool lineBreak) {
  if (!s.current.words.empty()) {
    s.current.endsAtLineBreak = lineBreak;
    s.statements.push_back(s.current);
  }
  s.current = PowerShellStatement();
  s.expression = false;
}

void SkipLineBreak(Scanner& s) {
  if (Peek(s) == L'\r' && Peek(s, 1) == L'\n') ++s.at;
  ++s.at;
}

void SkipLineComment(Scanner& s) {
  while (!AtEnd(s) && !IsLineBreak(Peek(s))) ++s.at;
}

// From just after "<#"; an unclosed one runs to the end.
void SkipBlockComment(Scanner& s) {
  while (!AtEnd(s)) {
    if (Peek(s) == L'#' && Peek(s, 1) == L'>') {
      s.at += 2;
      return;
    }
    ++s.at;
  }
}

// From just after the opening quote; '' stands for one quote.
void ReadSingleQuoted(Scanner& s, PowerShellWord& word) {
  while (!AtEnd(s)) {
    const wchar_t c = s.text[s.at++];
    if (IsSingleQuote(c)) {
      if (!IsSingleQuote(Peek(s))) return;
      ++s.at;
    }
    word.value += c;
  }
}

// From just after "$(": to the parenthesis that closes it, counting the
// others, as PowerShell does inside a double-quoted string, where a quote
// does not end anything.
void SkipSubexpression(Scanner& s) {
  int depth = 1;
  while (!AtEnd(s) && depth > 0) {
    const wchar_t c = s.text[s.at++];
    if (c == L'(') ++depth;
    if (c == L')') --depth;
    if ((c == L'`' || IsDoubleQuote(c)) && IsDoubleQuote(Peek(s))) ++s.at;
  }
}

// From just after "${": to the closing brace, a backtick escaping the next.
void SkipBracedVariable(Scanner& s) {
  while (!AtEnd(s)) {
    const wchar_t c = s.text[s.at++];
    if (c == L'}') return;
    if (c == L'`') ++s.at;
  }
}

// At a "$": a variable or subexpression is skipped and marks the word as
// expanding; a lone "$" is only a character.
bool SkipExpansion(Scanner& s, PowerShellWord& word, bool inString) {
  const size_t start = s.at;
  const wchar_t next = Peek(s, 1);
  if (next == L'(' && inString) {
    s.at += 2;
    SkipSubexpression(s);
  } else if (next == L'{') {
    s.at += 2;
    SkipBracedVariable(s);
  } else if (IsVariableStart(next)) {
    s.at += 2;
    while (!AtEnd(s) && IsVariableStart(Peek(s)) && Peek(s) != L'$') ++s.at;
  } else {
    return false;
  }
  word.value.append(s.text, start, s.at - start);
  word.expands = true;
  return true;
}

// From just after the opening quote; "" stands for one quote.
void ReadDoubleQuoted(Scanner& s, PowerShellWord& word) {
  while (!AtEnd(s)) {
    const wchar_t c = Peek(s);
    if (IsDoubleQuote(c)) {
      ++s.at;
      if (!IsDoubleQuote(Peek(s))) return;
      word.value += s.text[s.at++];
    } else if (c == L'`' && s.at + 1 < s.text.size()) {
      word.value += Escaped(s.text[s.at + 1]);
      s.at += 2;
    } else if (c != L'$' || !SkipExpansion(s, word, true)) {
      word.value += c;
      ++s.at;
    }
  }
}

// From just after "@'" or "@\"": blanks and a line break, then every line
// up to one that begins with the closing quote and "@".
void ReadHereString(Scanner& s, PowerShellWord& word, bool expandable) {
  while (!AtEnd(s) && IsPowerShellBlank(Peek(s))) ++s.at;
  if (!AtEnd(s) && IsLineBreak(Peek(s))) SkipLineBreak(s);
  bool lineStart = true;
  while (!AtEnd(s)) {
    const wchar_t c = Peek(s);
    if (lineStart && (expandable ? IsDoubleQuote(c) : IsSingleQuote(c)) && Peek(s, 1) == L'@') {
      s.at += 2;
      if (!word.value.empty() && word.value.back() == L'\n') word.value.pop_back();
      if (!word.value.empty() && word.value.back() == L'\r') word.value.pop_back();
      return;
    }
    lineStart = IsLineBreak(c);
    if (!expandable || c != L'$' || !SkipExpansion(s, word, true)) {
      word.value += c;
      ++s.at;
    }
  }
}

bool IsAssignment(const Scanner& s) {
  const wchar_t c = Peek(s);
  if (c == L'=') return Peek(s, 1) != L'=';
  if (c == L'?' && Peek(s, 1) == L'?' && Peek(s, 2) == L'=') return true;
  return (c == L'+' || c == L'-' || c == L'*' || c == L'/' || c == L'%') && Peek(s, 1) == L'=';
}

void ReadWord(Scanner& s) {
  PowerShellWord word;
  word.start = s.at;
  if (s.current.words.empty()) s.expression = Peek(s) == L'$' || Peek(s) == L'[';
  const wchar_t first = Peek(s);
  // A string is a word of its own: 'a'b is two words.
  if (IsSingleQuote(first) || IsDoubleQuote(first)) {
    word.bare = false;
    word.quotedStart = true;
    ++s.at;
    if (IsSingleQuote(first)) {
      ReadSingleQuoted(s, word);
    } else {
      ReadDoubleQuoted(s, word);
    }
    s.current.words.push_back(word);
    return;
  }
  // A splatted variable.
  if (first == L'@') {
    word.bare = false;
    word.expands = true;
  }
  while (!AtEnd(s) && !EndsWord(Peek(s))) {
    const wchar_t c = Peek(s);
    if (s.expression && (c == L'#' || IsAssignment(s))) break;
    if (c == L'`') {
      word.bare = false;
      if (s.at + 1 < s.text.size()) word.value += Escaped(s.text[s.at + 1]);
      s.at += 2;
    } else if (IsSingleQuote(c)) {
      word.bare = false;
      ++s.at;
      ReadSingleQuoted(s, word);
    } else if (IsDoubleQuote(c)) {
      word.bare = false;
      ++s.at;
      ReadDoubleQuoted(s, word);
    } else if (c == L'$' && Peek(s, 1) == L'(') {
      // Its statements are read as statements: the word ends here.
      word.bare = false;
      word.expands = true;
      ++s.at;
      break;
    } else if (c == L'$' && SkipExpansion(s, word, false)) {
      word.bare = false;
    } else {
      if (word.bare) ++word.plainLength;
      word.value += c;
      ++s.at;
    }
  }
  // Whatever stopped the word at once (an assignment where none can be) is
  // a character of it.
  if (s.at == word.start) word.value += s.text[s.at++];
  s.current.words.push_back(word);
}

}  // namespace

bool IsPowerShellBlank(wchar_t c) {
  switch (c) {
    case L' ':
    case L'\t':
    case L'\v':
    case L'\f':
    case 0x00A0:
    case 0x0085:
      return true;
    default:
      // char.IsSeparator: the space, line and paragraph separators.
      return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
             c == 0x202F || c == 0x205F || c == 0x3000;
  }
}

std::vector<PowerShellStatement> ReadPowerShellStatements(const std::wstring& text) {
  Scanner s(text);
  while (!AtEnd(s)) {
    const wchar_t c = Peek(s);
    // Blanks, commas and the @ of @( and @{ only part words.
    if (IsPowerShellBlank(c) || c == L',' ||
        (c == L'@' && (Peek(s, 1) == L'(' || Peek(s, 1) == L'{'))) {
      ++s.at;
    } else if (IsLineBreak(c)) {
      EndStatement(s, true);
      SkipLineBreak(s);
    } else if (c == L'#') {
      SkipLineComment(s);
    } else if (c == L'<' && Peek(s, 1) == L'#') {
      s.at += 2;
      SkipBlockComment(s);
    } else if (c == L'`' && IsLineBreak(Peek(s, 1))) {
      ++s.at;
      SkipLineBreak(s);
    } else if (c == L'`' && IsPowerShellBlank(Peek(s, 1))) {
      s.at += 2;
    } else if (c == L'@' && (IsSingleQuote(Peek(s, 1)) || IsDoubleQuote(Peek(s, 1)))) {
      PowerShellWord word;
      word.start = s.at;
      word.bare = false;
      word.quotedStart = true;
      const bool expandable = IsDoubleQuote(Peek(s, 1));
      s.at += 2;
      ReadHereString(s, word, expandable);
      s.current.words.push_back(word);
    } else if (EndsWord(c)) {
      EndStatement(s, false);
      ++s.at;
    } else if (s.expression && s.current.words.size() == 1 && IsAssignment(s)) {
      // The right-hand side is a statement of its own.
      while (Peek(s) != L'=') ++s.at;
      ++s.at;
      EndStatement(s, false);
    } else {
      ReadWord(s);
    }
  }
  EndStatement(s, true);
  return s.statements;
}
