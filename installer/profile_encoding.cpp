#include "profile_encoding.h"

#include <windows.h>

#include "utf8.h"

namespace {

// UTF-32 LE first: its mark begins with UTF-16 LE's.
const ByteOrderMark kMarks[] = {
    {Encoding::kUtf32Le, "\xFF\xFE\0\0", 4, 4}, {Encoding::kUtf32Be, "\0\0\xFE\xFF", 4, 4},
    {Encoding::kUtf8, "\xEF\xBB\xBF", 3, 1},    {Encoding::kUtf16Le, "\xFF\xFE", 2, 2},
    {Encoding::kUtf16Be, "\xFE\xFF", 2, 2},
};

const ByteOrderMark kNoMark = {Encoding::kAnsi, "", 0, 1};

bool IsBigEndian(const ByteOrderMark& mark) {
  return mark.encoding == Encoding::kUtf16Be || mark.encoding == Encoding::kUtf32Be;
}

// One code unit of `size` bytes at `at`.
unsigned long UnitAt(const std::string& bytes, size_t at, size_t size, bool bigEndian) {
  unsigned long unit = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned long byte = static_cast<unsigned char>(bytes[at + i]);
    unit |= byte << (8 * (bigEndian ? size - 1 - i : i));
  }
  return unit;
}

void AppendCodePoint(std::wstring& text, unsigned long point) {
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) point = 0xFFFD;
  if (point < 0x10000) {
    text += static_cast<wchar_t>(point);
    return;
  }
  point -= 0x10000;
  text += static_cast<wchar_t>(0xD800 + (point >> 10));
  text += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
}

// Whole code units only: a trailing piece of one is not text yet.
std::wstring DecodeUnits(const std::string& bytes, const ByteOrderMark& mark) {
  const bool bigEndian = IsBigEndian(mark);
  std::wstring text;
  for (size_t at = mark.size; at + mark.unit <= bytes.size(); at += mark.unit) {
    const unsigned long unit = UnitAt(bytes, at, mark.unit, bigEndian);
    if (mark.unit == 2) {
      text += static_cast<wchar_t>(unit);
    } else {
      AppendCodePoint(text, unit);
    }
  }
  return text;
}

void AppendUnit(std::string& bytes, unsigned long unit, size_t size, bool bigEndian) {
  for (size_t i = 0; i < size; ++i) {
    bytes += static_cast<char>((unit >> (8 * (bigEndian ? size - 1 - i : i))) & 0xFF);
  }
}

// The characters PowerShell's parser takes for white space or a line break,
// the line feed first: it needs no line break of its own after it.
const wchar_t kWhiteSpace[] = {
    L'\n',  L'\r',  L' ',   L'\t',  L'\v',  L'\f',  0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

}  // namespace

const ByteOrderMark& ByteOrderMarkOf(const std::string& bytes) {
  for (const ByteOrderMark& mark : kMarks) {
    if (bytes.compare(0, mark.size, mark.bytes, mark.size) == 0) return mark;
  }
  return kNoMark;
}

std::wstring DecodeCodePage(unsigned codePage, const char* bytes, size_t size) {
  if (size == 0) return std::wstring();
  const int length = static_cast<int>(size);
  const int units = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, bytes, length, &text[0], units);
  return text;
}

std::wstring DecodeProfile(const std::string& bytes, unsigned ansiCodePage) {
  const ByteOrderMark& mark = ByteOrderMarkOf(bytes);
  if (mark.encoding == Encoding::kAnsi) {
    return DecodeCodePage(ansiCodePage, bytes.data(), bytes.size());
  }
  if (mark.encoding == Encoding::kUtf8) {
    return DecodeCodePage(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
  }
  return DecodeUnits(bytes, mark);
}

std::string EncodeUnits(const std::wstring& text, const ByteOrderMark& mark) {
  const bool bigEndian = IsBigEndian(mark);
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long unit = static_cast<unsigned long>(text[i]) & 0xFFFF;
    if (mark.unit == 4 && unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<unsigned long>(text[++i]) - 0xDC00);
    }
    AppendUnit(bytes, unit, mark.unit, bigEndian);
  }
  return bytes;
}

bool CompleteLastUnit(const std::string& bytes, const ByteOrderMark& mark, std::string& rest,
                      wchar_t& completed) {
  const size_t piece = (bytes.size() - mark.size) % mark.unit;
  const std::string tail = bytes.substr(bytes.size() - piece);
  for (wchar_t c : kWhiteSpace) {
    const std::string unit = EncodeUnits(std::wstring(1, c), mark);
    if (unit.compare(0, piece, tail) == 0) {
      rest = unit.substr(piece);
      completed = c;
      return true;
    }
  }
  return false;
}

bool EncodeExactly(const std::wstring& text, unsigned codePage, std::string& bytes) {
  if (codePage == CP_UTF8) {
    bytes = ToUtf8(text);
    return true;
  }
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length,
                                       nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length, &bytes[0], size,
                      nullptr, &usedDefault);
  return !usedDefault && DecodeCodePage(codePage, bytes.data(), bytes.size()) == text;
}
