/*
 * Fills one list with the frame's debug, collider, navigation and line renderer lines, and notes
 * in runs which layer each stretch is on. Collect must come before the frame's ForView calls,
 * which pick whole runs by mask.
 */
#include "engine/render/LineCollector.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderRegistry.h"

namespace corvel {
namespace {

constexpr int kDefaultLayer = 0;

// A layer outside 0..31 gets no bit, so a mask never selects its lines; shifting by such a number
// would be undefined.
uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0; }

}  // namespace

void LineCollector::EndRun(uint32_t layerBit) {
  const size_t start = runs_.empty() ? 0 : runs_.back().end;
  if (lines_.size() == start) return;
  if (!runs_.empty() && runs_.back().layerBit == layerBit) runs_.back().end = lines_.size();
  else runs_.push_back({lines_.size(), layerBit});
}

void LineCollector::Collect(World& world) {
  lines_.clear();
  runs_.clear();

  DebugDraw& debug = world.Service<DebugDraw>();
  debug.Advance(world.Time().TimeExact(), world.Time().FrameCount());
  lines_.insert(lines_.end(), debug.Lines().begin(), debug.Lines().end());
  EndRun(LayerBit(kDefaultLayer));

  // A world without physics has no collider taking part in anything: nothing to outline, and
  // the debug view must not start the physics by asking.
  if (debug.showColliders)
    if (PhysicsSystem* physics = world.GetSystem<PhysicsSystem>()) {
      physics->CollectColliders(colliders_);
      for (const Collider* c : colliders_) {
        if (!c->IsActiveAndEnabled()) continue;
        DebugDraw::AppendCollider(lines_, *c);
        EndRun(LayerBit(c->gameObject().Layer()));
      }
    }

  // Likewise the navigation: only a world that has it shows it.
  if (debug.showNavMesh)
    if (const NavMesh* nav = world.GetSystem<NavMesh>()) {
      nav->AppendDebugLines(lines_);
      EndRun(LayerBit(kDefaultLayer));
    }

  for (const LineRenderer* r : world.Service<RenderRegistry>().LineRenderers()) {
    if (!r->IsVisible()) continue;
    r->AppendSegments(lines_);
    EndRun(LayerBit(r->gameObject().Layer()));
  }
}

std::span<const LineDraw> LineCollector::ForView(uint32_t cullingMask) {
  if (std::all_of(runs_.begin(), runs_.end(), [&](const Run& r) { return (r.layerBit & cullingMask) != 0; }))
    return lines_;
  // The buffer is shared by all views: the next filtered ForView overwrites what this one
  // returned.
  viewLines_.clear();
  size_t start = 0;
  for (const Run& r : runs_) {
    if (r.layerBit & cullingMask) viewLines_.insert(viewLines_.end(), lines_.begin() + start, lines_.begin() + r.end);
    start = r.end;
  }
  return viewLines_;
}

}  // namespace corvel
