#pragma once
// The backend of headless runs and tests: draws nothing, counts what it was given and, when asked
// to, keeps the last frame's views and draw calls for a test to read.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace corvel {

class NullRenderBackend final : public RenderBackend {
public:
  struct RecordedView {
    RenderView view;
    std::vector<DrawCall> draws;
    std::vector<LineDraw> lines;
    std::vector<SpriteDraw> sprites;
  };
  // A canvas element as it was drawn, its text and texture copied.
  struct RecordedCanvasElement {
    float x = 0, y = 0, width = 0, height = 0;
    std::string texture;
    Color color;
    std::string text;
  };

  // Keep the last frame's views (off by default: a dedicated server has no use for them).
  bool record = false;

  void BeginFrame(int width, int height) override;
  void DrawView(const RenderView& view, std::span<const DrawCall> draws) override;
  void DrawLines(const RenderView& view, std::span<const LineDraw> lines) override;
  void DrawSprites(const RenderView& view, std::span<const SpriteDraw> sprites, const SpriteAtlas& atlas) override;
  void DrawCanvas(const CanvasFrame& frame) override;
  bool WantsCanvas() const override { return record; }
  void EndFrame() override;

  int64_t Frames() const { return frames_; }
  int64_t TotalDraws() const { return totalDraws_; }
  // Of the last frame begun.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Views() const { return views_; }
  int Draws() const { return draws_; }
  int Lines() const { return lines_; }
  int Sprites() const { return sprites_; }
  const std::vector<RecordedView>& Recorded() const { return recorded_; }
  // The last frame's canvas: its elements in draw order and the draw calls it would take.
  const std::vector<RecordedCanvasElement>& CanvasElements() const { return canvas_; }
  int CanvasBatches() const { return canvasBatches_; }

private:
  int64_t frames_ = 0;
  int64_t totalDraws_ = 0;
  int width_ = 0, height_ = 0;
  int views_ = 0;
  int draws_ = 0;
  int lines_ = 0;
  int sprites_ = 0;
  std::vector<RecordedView> recorded_;
  std::vector<RecordedCanvasElement> canvas_;
  int canvasBatches_ = 0;
};

}  // namespace corvel
