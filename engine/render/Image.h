#pragma once
// An 8-bit RGBA picture, rows from the top: screenshots and what tests read back.

#include <cstddef>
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
  // Decodes PNG, JPEG, BMP or GIF bytes (a fetched web image); false with `error` set otherwise.
  // Pictures over 8192 pixels a side are refused, since the bytes come from outside.
  static bool Decode(const uint8_t* data, size_t size, Image& out, std::string& error);
};

}  // namespace corvel
