#pragma once
// A world's render pass, last in its frame: every enabled camera on an active object, in depth
// order, draws every visible mesh renderer on its layers inside its view, lit by the sun (the
// brightest directional light) and the world's RenderSettings, then the frame's lines and the
// sprites on its layers, through the world's backend. The
// backend is the null one until the program gives the world a window.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/render/LineCollector.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/ScreenPass.h"
#include "engine/render/SpriteCollector.h"

namespace corvel {

class Camera;

class RenderSystem final : public WorldSystem {
public:
  // The world's render system, made (with the null backend) and added on first use.
  static RenderSystem& Of(World& world);

  RenderSystem();
  ~RenderSystem() override;

  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& Backend() { return *backend_; }

  // Draws the world as it stands, without stepping it (a screenshot of the last frame). The
  // world must be current.
  void DrawFrame(World& world);

  // Of the last frame: draw calls handed to the backend, and renderers a camera left out as
  // outside its view (counted once per camera).
  int LastDraws() const { return lastDraws_; }
  int LastCulled() const { return lastCulled_; }
  // Sprites (particles, glyphs) handed to the backend in the last frame, over every camera.
  int LastSprites() const { return lastSprites_; }

  // The pass drawn over the views (the canvas), owned from here on; null removes it.
  void SetScreenPass(std::unique_ptr<ScreenPass> pass) { screenPass_ = std::move(pass); }
  ScreenPass* GetScreenPass() const { return screenPass_.get(); }

  void Render(World& world) override;
  // Lets go of the backend while the window that holds its context is still there.
  void Shutdown(World& world) override;

private:
  struct Candidate {
    DrawCall call;
    Vector3 centre;
    float radius;
    uint32_t layerBit;
  };

  std::unique_ptr<RenderBackend> backend_;
  std::unique_ptr<ScreenPass> screenPass_;
  // Reused from frame to frame.
  std::vector<Candidate> candidates_;
  std::vector<PointLightDraw> points_;
  std::vector<std::pair<float, int>> nearestPoints_;
  std::vector<DrawCall> draws_;
  LineCollector lines_;
  SpriteCollector sprites_;
  std::vector<SpriteDraw> viewSprites_;
  int lastDraws_ = 0;
  int lastCulled_ = 0;
  int lastSprites_ = 0;
};

}  // namespace corvel
