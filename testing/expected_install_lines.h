// The two profile lines as the tests expect them, written out in full so a
// change to a blank, a quote or the call operator shows: each defines a
// PowerShell function that runs its program through `&` with the quoted full
// path and passes on all its arguments.
#pragma once

#include <string>

inline const std::string kUtf8Bom = "\xEF\xBB\xBF";

inline const std::string kZelkUtf8 =
    "function zelk { & \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\" @args }\r\n";
inline const std::string kPlusUtf8 =
    "function zelk-plus { & \"D:\\desktop\\系统工具\\tovrik\\zelk-plus.exe\" @args }\r\n";

// The same in code page 936: 系统工具 is CF B5 CD B3 B9 A4 BE DF.
inline const std::string kZelkGbk =
    "function zelk { & \"D:\\desktop\\\xCF\xB5\xCD\xB3\xB9\xA4\xBE\xDF\\tovrik\\zelk.exe\" @args "
    "}\r\n";
inline const std::string kPlusGbk =
    "function zelk-plus { & "
    "\"D:\\desktop\\\xCF\xB5\xCD\xB3\xB9\xA4\xBE\xDF\\tovrik\\zelk-plus.exe\" "
    "@args }\r\n";

// The same in pure ASCII, for a profile without byte-order mark whose code
// page cannot hold the path: PowerShell builds each character from its code.
inline const std::string kZelkAscii =
    "function zelk { & "
    "\"D:\\desktop\\$([char]0x7CFB)$([char]0x7EDF)$([char]0x5DE5)$([char]0x5177)\\tovrik\\zelk."
    "exe\" @args }\r\n";
inline const std::string kPlusAscii =
    "function zelk-plus { & "
    "\"D:\\desktop\\$([char]0x7CFB)$([char]0x7EDF)$([char]0x5DE5)$([char]0x5177)\\tovrik\\zelk-"
    "plus.exe\" @args }\r\n";

inline const std::wstring kZelkWide =
    L"function zelk { & \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\" @args }\r\n";
inline const std::wstring kPlusWide =
    L"function zelk-plus { & \"D:\\desktop\\系统工具\\tovrik\\zelk-plus.exe\" @args }\r\n";

// UTF-16 bytes of `text`, without a byte-order mark.
inline std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
  std::string bytes;
  for (wchar_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// UTF-32 bytes of `text` (BMP characters only), without a byte-order mark.
inline std::string Utf32Bytes(const std::wstring& text, bool bigEndian) {
  std::string bytes;
  for (wchar_t unit : text) {
    const std::string le = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8), '\0',
                            '\0'};
    bytes += bigEndian ? std::string(le.rbegin(), le.rend()) : le;
  }
  return bytes;
}

inline const std::string kUtf16LeBom = "\xFF\xFE";
inline const std::string kUtf16BeBom = "\xFE\xFF";
inline const std::string kUtf32LeBom = std::string("\xFF\xFE\0\0", 4);
inline const std::string kUtf32BeBom = std::string("\0\0\xFE\xFF", 4);
