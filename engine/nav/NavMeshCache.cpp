/*
 * Stores and loads baked mesh bytes in a file named after the geometry key, behind a fixed header.
 * Write fills the header, puts header and data into a temporary file and renames it to the final
 * name. Read goes through that header field by field and gives up at the first mismatch, so later
 * checks can rely on earlier ones. A file that cannot be opened is a plain miss with `problem`
 * left empty; one that opens but fails a check fills it.
 */
#include "engine/nav/NavMeshCache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace corvel {
namespace {

constexpr char kMagic[8] = {'C', 'V', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kVersion = 1;
// Far above any level's mesh: a size field past it is damage, not data.
constexpr uint64_t kMaxData = uint64_t{1} << 30;

// Written and read as raw memory, so its layout is the file format: 8 + 4 + 4 + 8 + 8 + 8 = 40
// bytes in the machine's own byte order. A changed field needs a new kVersion.
struct Header {
  char magic[8];
  uint32_t version;
  uint32_t reserved;
  uint64_t key;
  uint64_t size;
  uint64_t checksum;
};

}  // namespace

uint64_t NavMeshCache::Checksum(const unsigned char* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string NavMeshCache::PathFor(uint64_t key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
  return (std::filesystem::path(directory_) / name).string();
}

std::optional<std::vector<unsigned char>> NavMeshCache::Read(uint64_t key, std::string& problem) const {
  problem.clear();
  const std::string path = PathFor(key);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
    problem = "the file is shorter than its header";
    return std::nullopt;
  }
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion) {
    problem = "the file is not a navigation mesh of this version";
    return std::nullopt;
  }
  if (h.key != key) {
    problem = "the file belongs to other geometry";
    return std::nullopt;
  }
  // Tested before the allocation below, so a damaged field cannot ask for more than 1 GiB.
  if (h.size == 0 || h.size > kMaxData) {
    problem = "the file's size field is damaged";
    return std::nullopt;
  }
  std::vector<unsigned char> data(static_cast<size_t>(h.size));
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    problem = "the file is cut short";
    return std::nullopt;
  }
  if (in.peek() != std::char_traits<char>::eof()) {
    problem = "the file has bytes past its data";
    return std::nullopt;
  }
  if (Checksum(data.data(), data.size()) != h.checksum) {
    problem = "the file's checksum does not match";
    return std::nullopt;
  }
  return data;
}

bool NavMeshCache::Write(uint64_t key, const std::vector<unsigned char>& data, std::string& problem) const {
  problem.clear();
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the temporary file cannot be opened.
  std::filesystem::create_directories(directory_, ec);
  const std::string path = PathFor(key);
  const std::string temp = path + ".tmp";
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.key = key;
  h.size = data.size();
  h.checksum = Checksum(data.data(), data.size());
  {
    // The block closes the file before the rename, and the flush brings out buffered write errors
    // before `out` is tested.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      problem = "cannot write " + temp;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // Built before the cleanup, which overwrites `ec`.
    problem = "cannot move " + temp + " into place: " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace corvel
