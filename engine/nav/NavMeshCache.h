#pragma once
// Baked navigation data kept on disk, one file per geometry key. A file is trusted only when its
// header names the key it was looked up by and its bytes add up to the checksum it carries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvel {

class NavMeshCache {
public:
  explicit NavMeshCache(std::string directory) : directory_(std::move(directory)) {}

  const std::string& Directory() const { return directory_; }
  std::string PathFor(uint64_t key) const;

  // The data stored under `key`; nothing when there is no file. A file that is there but cannot be
  // trusted gives nothing too, with the reason in `problem`.
  std::optional<std::vector<unsigned char>> Read(uint64_t key, std::string& problem) const;
  // Writes through a temporary file, so a reader never sees half a file; false with `problem`.
  bool Write(uint64_t key, const std::vector<unsigned char>& data, std::string& problem) const;

  static uint64_t Checksum(const unsigned char* data, size_t size);

private:
  std::string directory_;
};

}  // namespace corvel
