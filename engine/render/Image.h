#pragma once
// An 8-bit RGBA picture, rows from the top: screenshots and what tests read back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace corvel {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  bool Empty() const { return width <= 0 || height <= 0; }
  // (0, 0) is the top left.
  Color32 At(int x, int y) const;

  // False (with `error` set) when the file cannot be written or read.
  bool SavePng(const std::string& path, std::string& error) const;
  static bool LoadPng(const std::string& path, Image& out, std::string& error);
  // The same from the bytes of a PNG (or any picture stb reads) already in memory.
  static bool DecodePng(std::string_view bytes, Image& out, std::string& error);
};

}  // namespace corvel
