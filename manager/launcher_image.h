// Whether a file is a whole launcher, judged from its image as the loader
// reads it: a 64-bit executable whose headers and sections all lie within
// the file. A link that was ended halfway leaves a file of the launcher's
// name that Windows cannot start; its name and time tell nothing.
#pragma once

#include <cstdint>
#include <string>

bool IsWholeImage(const std::string& bytes);

// The same judged from the file's first bytes, which must hold its headers,
// and its size; no launcher's headers take more than kImageHeadSize.
bool IsWholeImage(const std::string& head, std::uint64_t fileSize);
inline constexpr size_t kImageHeadSize = size_t{64} * 1024;

// A digest of a file's bytes (64-bit FNV-1a), to know a launcher again.
std::uint64_t BytesDigest(const std::string& bytes);
