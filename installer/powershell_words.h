// A PowerShell script cut into statements of words, as PowerShell's
// tokenizer reads it, far enough to tell which commands a profile defines:
// comments (# to the end of the line, <# to #>) and the insides of strings
// (single- and double-quoted, here-strings) are never taken for code.
//
// Read exactly: where a comment or string begins and ends, backtick escapes
// and line continuations, '' and "" inside strings, the typographic quotes
// and dashes PowerShell takes for ' " and -, a word that begins with a quote
// ending at its closing quote, and `$(`'s parentheses inside a double-quoted
// string. Simplified: words are read as in a command everywhere; only a
// statement that begins with a variable or a type is read as an expression
// (`#` then ends a word, and an assignment ends the statement, so that its
// right-hand side starts one of its own). A subexpression inside a
// double-quoted string or a here-string stays part of the string.
#pragma once

#include <string>
#include <vector>

struct PowerShellWord {
  std::wstring value;        // quotes taken off and escapes applied
  size_t start = 0;          // where it begins in the text
  bool bare = true;          // no quote, escape or expansion: may be a keyword
  size_t plainLength = 0;    // characters before the first quote, escape or expansion
  bool quotedStart = false;  // a string, not a command word
  bool expands = false;      // holds a variable or subexpression, whose text stands in the
                             // value as written: the true value comes at run time
};

struct PowerShellStatement {
  std::vector<PowerShellWord> words;
  bool endsAtLineBreak = false;
};

// The statements of `text` in order, each with at least one word; a block's
// or a parenthesis's inside gives statements of its own.
std::vector<PowerShellStatement> ReadPowerShellStatements(const std::wstring& text);

// The characters PowerShell takes for a blank (not a line break).
bool IsPowerShellBlank(wchar_t c);
