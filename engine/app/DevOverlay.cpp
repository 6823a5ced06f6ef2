#include "engine/app/DevOverlay.h"

#include <algorithm>

#include <imgui.h>

#include "engine/core/World.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderSystem.h"

namespace corvel {

void DevOverlay::AddFrameTime(float seconds) {
  frameMs_[static_cast<size_t>(next_)] = seconds * 1000.0f;
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
}

DevOverlay::FrameStats DevOverlay::Stats() const {
  FrameStats stats;
  stats.frames = count_;
  if (count_ == 0) return stats;
  float sum = 0;
  // The held times are the first count_ slots until the ring is full, then all of them.
  for (int i = 0; i < count_; ++i) {
    sum += frameMs_[static_cast<size_t>(i)];
    stats.maxMs = std::max(stats.maxMs, frameMs_[static_cast<size_t>(i)]);
  }
  stats.averageMs = sum / static_cast<float>(count_);
  stats.fps = stats.averageMs > 0 ? 1000.0f / stats.averageMs : 0;
  return stats;
}

void DevOverlay::Draw(World& world) {
  if (!visible_) return;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 8, 8), ImGuiCond_Always, ImVec2(1, 0));
  ImGui::SetNextWindowBgAlpha(0.75f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove;
  if (ImGui::Begin("Developer (F3)", &visible_, flags)) {
    const FrameStats stats = Stats();
    // Oldest first: once the ring is full it starts at the next slot to be written.
    const int offset = count_ < kFrames ? 0 : next_;
    // A fixed scale up to 30 FPS keeps the plot comparable from frame to frame; spikes widen it.
    const float top = std::max(1000.0f / 30.0f, stats.maxMs);
    ImGui::PlotLines("##frames", frameMs_.data(), count_, offset, "frame ms", 0.0f, top, ImVec2(260, 60));
    ImGui::Text("%.2f ms avg  %.2f ms max  %.0f FPS", stats.averageMs, stats.maxMs, stats.fps);
    if (const RenderSystem* render = world.GetSystem<RenderSystem>())
      ImGui::Text("draws %d  culled %d  sprites %d", render->LastDraws(), render->LastCulled(), render->LastSprites());
    ImGui::Text("objects %zu", world.AllObjects(true).size());
    ImGui::Checkbox("Colliders", &world.Service<DebugDraw>().showColliders);
    ImGui::SameLine();
    ImGui::Checkbox("Nav mesh", &world.Service<DebugDraw>().showNavMesh);
  }
  ImGui::End();
}

}  // namespace corvel
