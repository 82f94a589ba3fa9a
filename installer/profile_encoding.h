// A profile's bytes as Windows PowerShell 5.1 reads them, and text put into
// them the same way: by the byte-order mark (UTF-8, UTF-16 LE or BE, UTF-32
// LE or BE), otherwise in the ANSI code page. A piece of a code unit at the
// end of a UTF-16 or UTF-32 file is not text yet.
#pragma once

#include <string>

enum class Encoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

struct ByteOrderMark {
  Encoding encoding;
  const char* bytes;
  size_t size;
  size_t unit;  // bytes per code unit
};

// The mark that `bytes` begin with; kAnsi, of size 0, for none.
const ByteOrderMark& ByteOrderMarkOf(const std::string& bytes);

// The profile's text as PowerShell 5.1 decodes it, in `ansiCodePage` where
// it has no mark.
std::wstring DecodeProfile(const std::string& bytes, unsigned ansiCodePage);

// `size` bytes in `codePage`; "" for bytes the code page refuses.
std::wstring DecodeCodePage(unsigned codePage, const char* bytes, size_t size);

// `text` in the code units of a UTF-16 or UTF-32 mark, without the mark.
std::string EncodeUnits(const std::wstring& text, const ByteOrderMark& mark);

// The text in `codePage`, or false when some character would not come back.
bool EncodeExactly(const std::wstring& text, unsigned codePage, std::string& bytes);

// The bytes that turn the piece of a code unit at the end of `bytes` into a
// white-space character, and that character; false when none does.
bool CompleteLastUnit(const std::string& bytes, const ByteOrderMark& mark, std::string& rest,
                      wchar_t& completed);
