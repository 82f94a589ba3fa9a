#include "launcher_image.h"

#include <cstdint>
#include <string>

namespace {

// The offsets of the PE format that the judgement reads.
const size_t kDosHeaderSize = 64;
const size_t kNewHeaderOffset = 0x3C;
const size_t kFileHeaderSize = 20;
const size_t kSectionHeaderSize = 40;
const uint16_t kMachineAmd64 = 0x8664;
const uint16_t kPe32Plus = 0x20B;
const uint16_t kExecutableImage = 0x0002;
const uint16_t kDll = 0x2000;
// The optional header up to NumberOfRvaAndSizes.
const uint16_t kLeastOptionalHeader = 112;
const size_t kSizeOfHeadersOffset = 60;

uint64_t ReadLittle(const std::string& bytes, size_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

}  // namespace

bool IsWholeImage(const std::string& bytes) { return IsWholeImage(bytes, bytes.size()); }

bool IsWholeImage(const std::string& bytes, std::uint64_t fileSize) {
  // Headers are read from `bytes`; the sections' extent is against the file.
  const uint64_t size = bytes.size();
  if (size > fileSize) return false;
  if (size < kDosHeaderSize || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  const uint64_t pe = ReadLittle(bytes, kNewHeaderOffset, 4);
  if (pe + 4 + kFileHeaderSize > size || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    return false;
  }
  const uint64_t file = pe + 4;
  const uint64_t machine = ReadLittle(bytes, file, 2);
  const uint64_t sections = ReadLittle(bytes, file + 2, 2);
  const uint64_t optionalSize = ReadLittle(bytes, file + 16, 2);
  const uint64_t characteristics = ReadLittle(bytes, file + 18, 2);
  if (machine != kMachineAmd64 || sections == 0 || optionalSize < kLeastOptionalHeader ||
      !(characteristics & kExecutableImage) || (characteristics & kDll)) {
    return false;
  }
  const uint64_t optional = file + kFileHeaderSize;
  const uint64_t table = optional + optionalSize;
  const uint64_t headersEnd = table + sections * kSectionHeaderSize;
  if (headersEnd > size || ReadLittle(bytes, optional, 2) != kPe32Plus) return false;
  const uint64_t sizeOfHeaders = ReadLittle(bytes, optional + kSizeOfHeadersOffset, 4);
  if (sizeOfHeaders < headersEnd || sizeOfHeaders > fileSize) return false;
  for (uint64_t i = 0; i < sections; ++i) {
    const uint64_t section = table + i * kSectionHeaderSize;
    const uint64_t rawSize = ReadLittle(bytes, section + 16, 4);
    const uint64_t rawStart = ReadLittle(bytes, section + 20, 4);
    if (rawSize != 0 && rawStart + rawSize > fileSize) return false;
  }
  return true;
}

std::uint64_t BytesDigest(const std::string& bytes) {
  uint64_t digest = 14695981039346656037ull;
  for (char c : bytes) {
    digest ^= static_cast<unsigned char>(c);
    digest *= 1099511628211ull;
  }
  return digest;
}
