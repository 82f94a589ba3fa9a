// The two profile lines as the tests expect them, written out in full so a
// change to a blank or a quote shows: each makes its name an alias of the
// program's quoted full path, so PowerShell calls the program directly, and
// leaves an alias it cannot replace without an error.
#pragma once

#include <string>

inline const std::string kUtf8Bom = "\xEF\xBB\xBF";

inline const std::string kZelkUtf8 =
    "Set-Alias -Name zelk -Value \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\" -ErrorAction "
    "SilentlyContinue\r\n";
inline const std::string kPlusUtf8 =
    "Set-Alias -Name zelk-plus -Value \"D:\\desktop\\系统工具\\tovrik\\zelk-plus.exe\" "
    "-ErrorAction SilentlyContinue\r\n";

// The same in code page 936: 系统工具 is CF B5 CD B3 B9 A4 BE DF.
inline const std::string kZelkGbk =
    "Set-Alias -Name zelk -Value "
    "\"D:\\desktop\\\xCF\xB5\xCD\xB3\xB9\xA4\xBE\xDF\\tovrik\\zelk.exe\""
    " -ErrorAction SilentlyContinue\r\n";
inline const std::string kPlusGbk =
    "Set-Alias -Name zelk-plus -Value "
    "\"D:\\desktop\\\xCF\xB5\xCD\xB3\xB9\xA4\xBE\xDF\\tovrik\\zelk-plus.exe\" -ErrorAction "
    "SilentlyContinue\r\n";

// The same in pure ASCII, for a profile without byte-order mark whose code
// page cannot hold the path: PowerShell builds each character from its code.
inline const std::string kZelkAscii =
    "Set-Alias -Name zelk -Value "
    "\"D:\\desktop\\$([char]0x7CFB)$([char]0x7EDF)$([char]0x5DE5)$([char]0x5177)\\tovrik\\zelk."
    "exe\" -ErrorAction SilentlyContinue\r\n";
inline const std::string kPlusAscii =
    "Set-Alias -Name zelk-plus -Value "
    "\"D:\\desktop\\$([char]0x7CFB)$([char]0x7EDF)$([char]0x5DE5)$([char]0x5177)\\tovrik\\zelk-"
    "plus.exe\" -ErrorAction SilentlyContinue\r\n";

inline const std::wstring kZelkWide =
    L"Set-Alias -Name zelk -Value \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\" -ErrorAction "
    L"SilentlyContinue\r\n";
inline const std::wstring kPlusWide =
    L"Set-Alias -Name zelk-plus -Value \"D:\\desktop\\系统工具\\tovrik\\zelk-plus.exe\" "
    L"-ErrorAction SilentlyContinue\r\n";

// The alias lines as the previous installs wrote them, without -ErrorAction.
inline const std::string kEarlierZelkUtf8 =
    "Set-Alias -Name zelk -Value \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\"\r\n";
inline const std::string kEarlierPlusAscii =
    "Set-Alias -Name zelk-plus -Value "
    "\"D:\\desktop\\$([char]0x7CFB)$([char]0x7EDF)$([char]0x5DE5)$([char]0x5177)\\tovrik\\zelk-"
    "plus.exe\"\r\n";

// The function lines that earlier installs wrote, which profiles still hold:
// each passed its arguments on through @args.
inline const std::string kOldZelkUtf8 =
    "function zelk { & \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\" @args }\r\n";
inline const std::string kOldPlusUtf8 =
    "function zelk-plus { & \"D:\\desktop\\系统工具\\tovrik\\zelk-plus.exe\" @args }\r\n";
inline const std::string kOldZelkGbk =
    "function zelk { & \"D:\\desktop\\\xCF\xB5\xCD\xB3\xB9\xA4\xBE\xDF\\tovrik\\zelk.exe\" @args "
    "}\r\n";
inline const std::string kOldZelkAscii =
    "function zelk { & "
    "\"D:\\desktop\\$([char]0x7CFB)$([char]0x7EDF)$([char]0x5DE5)$([char]0x5177)\\tovrik\\zelk."
    "exe\" @args }\r\n";
inline const std::string kOldPlusAscii =
    "function zelk-plus { & "
    "\"D:\\desktop\\$([char]0x7CFB)$([char]0x7EDF)$([char]0x5DE5)$([char]0x5177)\\tovrik\\zelk-"
    "plus.exe\" @args }\r\n";
inline const std::wstring kOldZelkWide =
    L"function zelk { & \"D:\\desktop\\系统工具\\tovrik\\zelk.exe\" @args }\r\n";
inline const std::wstring kOldPlusWide =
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

inline std::string Utf16Le(const std::wstring& text) { return Utf16Bytes(text, false); }
inline std::string Utf16Be(const std::wstring& text) { return Utf16Bytes(text, true); }
inline std::string Utf32Le(const std::wstring& text) { return Utf32Bytes(text, false); }
inline std::string Utf32Be(const std::wstring& text) { return Utf32Bytes(text, true); }

// The ANSI code pages the profile tests read in: Western European and
// Simplified Chinese.
inline constexpr unsigned kWestern = 1252;
inline constexpr unsigned kChinese = 936;

inline const std::string kUtf16LeBom = "\xFF\xFE";
inline const std::string kUtf16BeBom = "\xFE\xFF";
inline const std::string kUtf32LeBom = std::string("\xFF\xFE\0\0", 4);
inline const std::string kUtf32BeBom = std::string("\0\0\xFE\xFF", 4);
