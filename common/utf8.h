// Conversions between UTF-16 and UTF-8 that never refuse input: invalid
// sequences and unpaired surrogates become U+FFFD, and both stop at the first
// NUL, as the Win32 calls they wrap do with NUL-terminated text.
#pragma once

#include <string>

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

// Whether `text` holds a high surrogate not followed by a low one, or a low
// one not preceded by a high one: text that ToUtf8 would change.
bool HasUnpairedSurrogate(const std::wstring& text);
