/*
 * Holds plain pointers to the enabled canvases and picks out the roots on request. It owns none of
 * them, and Roots calls into each, so a canvas must be removed before it is destroyed.
 */
#include "engine/ui/CanvasRegistry.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace corvel {

void CanvasRegistry::Add(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void CanvasRegistry::Remove(Canvas* canvas) { std::erase(canvases_, canvas); }

// Rebuilt on each call, so a changed sort order or parent shows without registering again. The
// returned list is overwritten by the next call.
const std::vector<Canvas*>& CanvasRegistry::Roots() {
  roots_.clear();
  for (Canvas* c : canvases_)
    if (c->IsRoot()) roots_.push_back(c);
  std::stable_sort(roots_.begin(), roots_.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return roots_;
}

}  // namespace corvel
