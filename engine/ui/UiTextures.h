#pragma once
// The pictures canvas widgets show, by resource path (a world service). A path is read from the
// world's assets as given or with ".png" added, decoded once and kept. Code can put pictures of
// its own under a path (procedural textures). A path that reads as no picture warns once and
// draws plain white with no native size.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/CanvasDraw.h"
#include "engine/render/Image.h"

namespace corvel {

class World;

class UiTextures {
public:
  struct Entry {
    Image image;
    CanvasTexture texture;
    bool loaded = false;
  };

  // Null for the empty path (plain white).
  const Entry* Get(World& world, std::string_view path);
  // Replaces what the path shows; widgets showing it pick up the new pixels.
  void Put(const std::string& path, Image image);

private:
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace corvel
