#include "profile_starting_states.h"

#include "base_dir.h"
#include "expected_install_lines.h"
#include "utf8.h"

std::string RunsFromBase(const std::string& name, const std::string& program) {
  return name + " runs [" + ToUtf8(kBaseDir) + "\\" + program + "] [@args]";
}

std::string CallsFromBase(const std::string& name, const std::string& program) {
  return name + " calls [" + ToUtf8(kBaseDir) + "\\" + program + "]";
}

std::vector<ProfileStartingState> ProfileStartingStates() {
  const std::string both = kZelkUtf8 + kPlusUtf8;
  // Code page 1252 cannot hold the path: lines for a BOM-less profile are ASCII.
  const std::string ascii = kZelkAscii + kPlusAscii;
  const std::string le = kUtf16LeBom + Utf16Bytes(L"# 中文\r\n", false);
  const std::string le32 = kUtf32LeBom + Utf32Bytes(L"# 中文\r\n", false);
  const std::string be32 = kUtf32BeBom + Utf32Bytes(L"# 中文", true);
  const std::string lines16 = Utf16Bytes(kZelkWide + kPlusWide, false);
  const std::string cannotWrite = "无法写入 PowerShell profile (错误 32)。\n";
  const std::string cannotRead = "无法读取 PowerShell profile。\n";
  const std::string hasFunctions = "PowerShell profile 已包含 zelk 函数。\n";
  const std::string param =
      "param([string]$Greeting = 'hi')\nfunction Get-Mine { \"$Greeting, mine\" }\n";
  const std::vector<std::string> ours = {CallsFromBase("zelk", "zelk.exe"),
                                         CallsFromBase("zelk-plus", "zelk-plus.exe")};
  const std::vector<std::string> oldAndOurs = {RunsFromBase("zelk", "zelk.exe"),
                                               RunsFromBase("zelk-plus", "zelk-plus.exe"), ours[0],
                                               ours[1]};
  const std::string ll = "ll calls [ls]";
  const std::vector<std::string> llAndOurs = {ll, ours[0], ours[1]};
  const std::string oldAscii = kOldZelkAscii + kOldPlusAscii;
  const std::string oldUtf8 = kOldZelkUtf8 + kOldPlusUtf8;
  const std::vector<std::string> none;
  const Closing kDone = Closing::kCompleted;
  const Closing kAlready = Closing::kAlreadyInstalled;
  return {
      {"none", false, "", kNotHeld, kUtf8Bom + both, CreatedLine(), kDone, ours},
      {"empty", true, "", kNotHeld, kUtf8Bom + both, CreatedLine(), kDone, ours},
      {"ASCII with line feed", true, "Set-Alias ll ls\r\n", kNotHeld, "Set-Alias ll ls\r\n" + ascii,
       CreatedLine(), kDone, llAndOurs},
      {"ASCII without line feed", true, "Set-Alias ll ls", kNotHeld, "Set-Alias ll ls\r\n" + ascii,
       CreatedLine(), kDone, llAndOurs},
      {"UTF-8 with BOM", true, kUtf8Bom + "# 中文", kNotHeld, kUtf8Bom + "# 中文\r\n" + both,
       CreatedLine(), kDone, ours},
      {"UTF-16 LE with BOM", true, le, kNotHeld, le + lines16, CreatedLine(), kDone, ours},
      {"UTF-16 LE of odd length, last byte completes a line feed", true,
       kUtf16LeBom + Utf16Bytes(L"# 中文\r", false) + "\n", kNotHeld,
       kUtf16LeBom + Utf16Bytes(L"# 中文\r", false) + "\n" + '\0' + lines16, CreatedLine(), kDone,
       ours},
      {"UTF-16 BE of odd length, last byte completes a line feed", true,
       kUtf16BeBom + Utf16Bytes(L"# 中文", true) + '\0', kNotHeld,
       kUtf16BeBom + Utf16Bytes(L"# 中文", true) + '\0' + "\n" +
           Utf16Bytes(kZelkWide + kPlusWide, true),
       CreatedLine(), kDone, ours},
      {"UTF-16 LE of odd length, no white space completes it", true,
       kUtf16LeBom + Utf16Bytes(L"# 中文", false) + "x", kNotHeld,
       kUtf16LeBom + Utf16Bytes(L"# 中文", false) + "x", cannotRead, Closing::kIncomplete, none},
      {"UTF-32 LE with BOM", true, le32, kNotHeld, le32 + Utf32Bytes(kZelkWide + kPlusWide, false),
       CreatedLine(), kDone, ours},
      {"UTF-32 BE without line feed", true, be32, kNotHeld,
       be32 + Utf32Bytes(L"\r\n" + kZelkWide + kPlusWide, true), CreatedLine(), kDone, ours},
      {"both in UTF-32 LE", true, kUtf32LeBom + Utf32Bytes(kZelkWide + kPlusWide, false), kNotHeld,
       kUtf32LeBom + Utf32Bytes(kZelkWide + kPlusWide, false), hasFunctions, kAlready, ours},
      {"BOM-less, code page cannot hold the path", true, "# caf\xE9\r\n", kNotHeld,
       "# caf\xE9\r\n" + ascii, CreatedLine(), kDone, ours},
      {"BOM-less with the ASCII lines", true, "# mine\r\n" + ascii, kNotHeld, "# mine\r\n" + ascii,
       hasFunctions, kAlready, ours},
      {"only zelk", true, kUtf8Bom + kZelkUtf8, kNotHeld, kUtf8Bom + kZelkUtf8 + kPlusUtf8,
       CreatedLine(), kDone, ours},
      {"only zelk-plus",
       true,
       "function zelk-plus { }\n",
       kNotHeld,
       "function zelk-plus { }\n" + kZelkAscii,
       CreatedLine(),
       kDone,
       {"zelk-plus is function zelk-plus { }", ours[0]}},
      {"function zelkfoo",
       true,
       "function zelkfoo { }\r\n",
       kNotHeld,
       "function zelkfoo { }\r\n" + ascii,
       CreatedLine(),
       kDone,
       {"zelkfoo is function zelkfoo { }", ours[0], ours[1]}},
      {"param block and a function, line feeds",
       true,
       param,
       kNotHeld,
       param + ascii,
       CreatedLine(),
       kDone,
       {"Get-Mine is function Get-Mine { \"$Greeting, mine\" }", ours[0], ours[1]}},
      {"both present", true, "# mine\r\n" + both, kNotHeld, "# mine\r\n" + both, hasFunctions,
       kAlready, ours},
      {"earlier functions, ASCII form", true, "# mine\r\n" + oldAscii, kNotHeld,
       "# mine\r\n" + oldAscii + ascii, CreatedLine(), kDone, oldAndOurs},
      {"earlier functions, UTF-8 with BOM", true, kUtf8Bom + oldUtf8, kNotHeld,
       kUtf8Bom + oldUtf8 + both, CreatedLine(), kDone, oldAndOurs},
      {"earlier functions and the aliases", true, kUtf8Bom + oldUtf8 + both, kNotHeld,
       kUtf8Bom + oldUtf8 + both, hasFunctions, kAlready, oldAndOurs},
      // Stands for a read-only file, which Wine running as root would write anyway.
      {"open elsewhere, no writer allowed",
       true,
       "Set-Alias ll ls\r\n",
       FILE_SHARE_READ,
       "Set-Alias ll ls\r\n",
       cannotWrite,
       Closing::kIncomplete,
       {ll}},
      {"open elsewhere, nobody allowed",
       true,
       "Set-Alias ll ls\r\n",
       0,
       "Set-Alias ll ls\r\n",
       cannotRead,
       Closing::kIncomplete,
       {ll}},
  };
}
