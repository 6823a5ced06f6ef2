#pragma once
// Test support: a zip file of stored (uncompressed) entries, written without a zip library.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvel::test {

inline uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A zip of stored (uncompressed) entries: local headers with data, central directory, end record.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  const uint32_t dosTime = 0, dosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
  std::string body, central;
  for (const auto& [name, data] : entries) {
    const uint32_t offset = static_cast<uint32_t>(body.size());
    const uint32_t crc = Crc32(data);
    const uint32_t size = static_cast<uint32_t>(data.size());
    Put32(body, 0x04034b50);
    Put16(body, 10);  // version needed
    Put16(body, 0);   // flags
    Put16(body, 0);   // stored
    Put16(body, dosTime);
    Put16(body, dosDate);
    Put32(body, crc);
    Put32(body, size);
    Put32(body, size);
    Put16(body, static_cast<uint32_t>(name.size()));
    Put16(body, 0);  // extra length
    body += name;
    body += data;

    Put32(central, 0x02014b50);
    Put16(central, 20);  // version made by
    Put16(central, 10);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, dosTime);
    Put16(central, dosDate);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, static_cast<uint32_t>(name.size()));
    Put16(central, 0);  // extra length
    Put16(central, 0);  // comment length
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, 0);  // external attributes
    Put32(central, offset);
    central += name;
  }
  std::string zip = body + central;
  Put32(zip, 0x06054b50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put32(zip, static_cast<uint32_t>(central.size()));
  Put32(zip, static_cast<uint32_t>(body.size()));
  Put16(zip, 0);  // comment length
  return zip;
}

}  // namespace corvel::test
