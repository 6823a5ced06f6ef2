#pragma once
// What a screen canvas hands the backend once per frame, after the world's views: quads in screen
// pixels (origin at the bottom left, like the pointer), already in draw order and cut into runs
// that share a texture and a clip rectangle, one draw call per run. Beside the vertices it lists
// one element per widget drawn (its box in pixels, texture, colour and text) for backends that
// keep no pixels and for the tests that read layouts through them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace corvel {

struct Image;

// An RGBA picture a canvas samples. The id names it for as long as the process runs (a backend
// keys its GPU copy by it); the version changes whenever the pixels do.
struct CanvasTexture {
  const Image* image = nullptr;
  uint64_t id = 0;
  uint64_t version = 0;
  // A fresh id for a new picture.
  static uint64_t NewId();
};

struct CanvasVertex {
  float x, y;  // pixels from the bottom left
  float u, v;  // 0..1 from the picture's top left
  uint8_t r, g, b, a;
};

// In whole pixels from the bottom left.
struct CanvasClip {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CanvasClip&) const = default;
};

struct CanvasBatch {
  CanvasTexture texture;
  bool clipped = false;
  CanvasClip clip;
  size_t first = 0;  // vertices, six per quad
  size_t count = 0;
};

struct CanvasElement {
  // The widget's box on screen, in pixels from the bottom left (its rotation's bounds).
  float x = 0, y = 0, width = 0, height = 0;
  std::string_view texture;  // the resource path, "" for plain white; valid during the draw only
  Color color = Color::White();
  std::string_view text;  // a text widget's text, valid during the draw only
};

struct CanvasFrame {
  int width = 0, height = 0;  // the screen in pixels
  std::vector<CanvasVertex> vertices;
  std::vector<CanvasBatch> batches;
  std::vector<CanvasElement> elements;

  void Clear() {
    vertices.clear();
    batches.clear();
    elements.clear();
  }
};

}  // namespace corvel
