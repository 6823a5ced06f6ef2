/*
 * Stands in for a real renderer by counting views, draw calls, lines and sprites, and copies them
 * when `record` is set. BeginFrame clears the per-frame counts and copies, so they can be read
 * until the next frame begins; the frame and draw totals run on.
 */
#include "engine/render/NullRenderBackend.h"

namespace corvel {

void NullRenderBackend::BeginFrame(int width, int height) {
  width_ = width;
  height_ = height;
  views_ = 0;
  draws_ = 0;
  lines_ = 0;
  sprites_ = 0;
  recorded_.clear();
  canvas_.clear();
  canvasBatches_ = 0;
}

void NullRenderBackend::DrawView(const RenderView& view, std::span<const DrawCall> draws) {
  ++views_;
  draws_ += static_cast<int>(draws.size());
  totalDraws_ += static_cast<int64_t>(draws.size());
  // The span is copied, so the recording does not depend on the caller's memory after the call.
  if (record) recorded_.push_back({view, {draws.begin(), draws.end()}});
}

// Lines and sprites belong to the view just drawn.
void NullRenderBackend::DrawLines(const RenderView&, std::span<const LineDraw> lines) {
  lines_ += static_cast<int>(lines.size());
  if (record && !recorded_.empty()) recorded_.back().lines.assign(lines.begin(), lines.end());
}

void NullRenderBackend::DrawSprites(const RenderView&, std::span<const SpriteDraw> sprites, const SpriteAtlas&) {
  sprites_ += static_cast<int>(sprites.size());
  // Replaces the view's sprites, so a second call for one view keeps only the later batch; with no
  // view recorded yet, sprites are only counted.
  if (record && !recorded_.empty()) recorded_.back().sprites.assign(sprites.begin(), sprites.end());
}

void NullRenderBackend::DrawCanvas(const CanvasFrame& frame) {
  canvasBatches_ = static_cast<int>(frame.batches.size());
  if (!record) return;
  canvas_.clear();
  canvas_.reserve(frame.elements.size());
  for (const CanvasElement& e : frame.elements)
    canvas_.push_back({e.x, e.y, e.width, e.height, std::string(e.texture), e.color, std::string(e.text)});
}

void NullRenderBackend::EndFrame() { ++frames_; }

}  // namespace corvel
