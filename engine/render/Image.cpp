/*
 * Moves RGBA pictures between memory, PNG files and encoded bytes by way of the stb functions.
 * Both loaders ask stb for four channels whatever the source holds, so `rgba` comes out as width *
 * height * 4 bytes, the layout At and SavePng work with. A loader that fails returns before it
 * touches `out`, which keeps its old picture.
 */
#include "engine/render/Image.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace corvel {

// A point outside the picture gives a default Color32. At width 10, (2, 1) is pixel 12, so its
// bytes start at 48.
Color32 Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Image::SavePng(const std::string& path, std::string& error) const {
  if (Empty() || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "no picture to save";
    return false;
  }
  // Cleared first, or a failure that sets no errno would report one left by an earlier call.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = errno ? std::strerror(errno) : "cannot write the file";
    return false;
  }
  return true;
}

bool Image::LoadPng(const std::string& path, Image& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "cannot read the file";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

bool Image::Decode(const uint8_t* data, size_t size, Image& out, std::string& error) {
  constexpr int kMaxSide = 8192;
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    error = "no image data";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // Reads only the size at this point, so an oversized picture is refused before memory for its
  // pixels is taken.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = Str("image too large (", w, " x ", h, ")");
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode the image";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace corvel
