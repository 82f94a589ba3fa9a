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

// Whether `size` bytes at `data` are well-formed UTF-8: no overlong form, no
// surrogate, nothing past U+10FFFF, no sequence cut short.
bool IsValidUtf8(const char* data, size_t size);

// UTF-16 bytes (`size` of them at `data`, in big- or little-endian order)
// as UTF-8. An unpaired surrogate or a last odd byte becomes U+FFFD and sets
// `whole` to false; NUL units are kept.
std::string Utf8FromUtf16(const char* data, size_t size, bool bigEndian, bool& whole);
