/*
 * Converts text both ways between UTF-16 and UTF-8 and tells whether either form is damaged. Whole
 * strings go through the Win32 calls, made twice: once to learn the size, once to fill a string of
 * that size. The checks and the conversion of raw UTF-16 bytes are worked out by hand from a known
 * length, so they go on past NULs. No state is kept between calls.
 */
#include "utf8.h"

#include <windows.h>

std::string ToUtf8(const std::wstring& text) {
  if (text.empty() || text[0] == L'\0') return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminating NUL, so 1 means no text and 0 a failed call.
  if (size <= 1) return std::string();
  std::string out(static_cast<size_t>(size - 1), '\0');
  // The terminating NUL lands in the string's own spare slot.
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(const std::string& bytes) {
  int size = MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), -1, nullptr, 0);
  if (size <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(size - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), -1, &out[0], size);
  return out;
}

bool HasUnpairedSurrogate(const std::wstring& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
      // Steps over the low half together with its high half; met alone on the next turn it would
      // count as unpaired.
      ++i;
    }
  }
  return false;
}

bool IsValidUtf8(const char* data, size_t size) {
  const unsigned char* byte = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = byte[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    // C0 and C1 could only begin overlong forms of ASCII, so they end in the refusal below, like a
    // continuation byte in lead position.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // The length is tested first, so a sequence cut short is refused before its missing bytes are
    // read.
    if (size - i < length || byte[i + 1] < low || byte[i + 1] > high) return false;
    for (size_t k = 2; k < length; ++k) {
      if ((byte[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

namespace {

// Cuts the code point into groups of six bits behind a lead byte that tells the length: 0x5DE5
// becomes E5 B7 A5. It does not check its input, so callers replace lone surrogates first.
void AppendUtf8(unsigned long code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string Utf8FromUtf16(const char* data, size_t size, bool bigEndian, bool& whole) {
  const unsigned char* byte = reinterpret_cast<const unsigned char*>(data);
  const size_t count = size / 2;
  const auto unit = [&](size_t i) -> unsigned long {
    const unsigned long first = byte[2 * i];
    const unsigned long second = byte[2 * i + 1];
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  std::string out;
  // Two bytes of input give at most three of output, so an even `size` never outgrows this.
  out.reserve(size + size / 2);
  whole = size % 2 == 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned long c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00), out);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(0xFFFD, out);
      whole = false;
    } else {
      AppendUtf8(c, out);
    }
  }
  if (size % 2 != 0) AppendUtf8(0xFFFD, out);
  return out;
}
