#pragma once
// Where a world's frame goes. The render system turns cameras, lights and mesh renderers into
// views and draw calls in engine space (left-handed, +z ahead); a backend puts them on a screen
// (OpenGL) or nowhere (the null backend of headless runs and tests). One frame:
//   BeginFrame(width, height) → per camera, in depth order: DrawView(...), DrawLines(...),
//   DrawSprites(...) → DrawCanvas(...) when a canvas is shown → EndFrame().

#include <array>
#include <cstdint>
#include <span>

#include "engine/math/Color.h"
#include "engine/render/CanvasDraw.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"

namespace corvel {

struct Image;

// A point light as a view draws it: its colour with the intensity folded in.
struct PointLightDraw {
  Vector3 position;
  float range = 0;
  Color color = Color::Black();
};

// Light and fog shared by every draw of a view.
struct RenderLighting {
  // The most point lights one view lights surfaces with: the nearest its camera win.
  static constexpr int kMaxPointLights = 8;

  // The way the sun's rays travel (unit); its colour with the intensity folded in, black for none.
  Vector3 sunDirection{0, -1, 0};
  Color sunColor = Color::Black();
  Color ambient = Color::Black();
  FogMode fog = FogMode::Off;
  Color fogColor;
  float fogStart = 0;
  float fogEnd = 1;
  float fogDensity = 0;
  std::array<PointLightDraw, kMaxPointLights> points{};
  int pointCount = 0;
};

struct RenderView {
  Matrix4x4 worldToCamera = Matrix4x4::Identity();
  Matrix4x4 projection = Matrix4x4::Identity();
  Vector3 cameraPosition;
  bool clearColor = true;
  bool clearDepth = true;
  Color clear;
  // In pixels from the bottom left of the frame.
  int x = 0, y = 0, width = 0, height = 0;
  RenderLighting lighting;
};

struct DrawCall {
  MeshKey mesh;
  // The mesh into the world, the fit to the renderer's size included.
  Matrix4x4 model = Matrix4x4::Identity();
  Color color = Color::White();
};

// A straight unlit line in the world, one pixel wide: tracers and the debug draw.
struct LineDraw {
  Vector3 from;
  Vector3 to;
  Color color = Color::White();
};

// A flat quad in the world textured from the sprite atlas and tinted: particle billboards and the
// glyphs of 3-D text. `right` and `up` are half its extent along its edges, in the world.
struct SpriteDraw {
  Vector3 centre;
  Vector3 right{0.5f, 0, 0};
  Vector3 up{0, 0.5f, 0};
  // The atlas region, in 0..1 from the atlas's top left.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Color color = Color::White();
};

// What sprites sample: coverage in the alpha of each pixel. The version changes whenever the
// pixels do, so a backend uploads them only then.
struct SpriteAtlas {
  const Image* image = nullptr;
  uint64_t version = 0;
};

class RenderBackend {
public:
  virtual ~RenderBackend() = default;

  virtual void BeginFrame(int width, int height) = 0;
  virtual void DrawView(const RenderView& view, std::span<const DrawCall> draws) = 0;
  // After the view's meshes, against their depth; lines and sprites do not write it.
  virtual void DrawLines(const RenderView& view, std::span<const LineDraw> lines) {
    (void)view;
    (void)lines;
  }
  // Sprites come sorted from the farthest to the nearest and are blended over what is drawn.
  virtual void DrawSprites(const RenderView& view, std::span<const SpriteDraw> sprites, const SpriteAtlas& atlas) {
    (void)view;
    (void)sprites;
    (void)atlas;
  }
  // Over everything the views drew: alpha blended, no depth, in the frame's order.
  virtual void DrawCanvas(const CanvasFrame& frame) { (void)frame; }
  // Whether building a canvas frame is worth it: a null backend that records nothing says no, so
  // a headless world pays nothing for its canvas.
  virtual bool WantsCanvas() const { return true; }
  virtual void EndFrame() = 0;
  // The frame drawn since the last BeginFrame, rows from the top; false when the backend keeps
  // no pixels.
  virtual bool ReadPixels(Image& out) {
    (void)out;
    return false;
  }
};

}  // namespace corvel
