#pragma once
// The canvases of a world that are enabled on active objects, kept as they change (a world
// service): the canvas pass and the event system start from here, never from a world search.

#include <vector>

namespace corvel {

class Canvas;

class CanvasRegistry {
public:
  void Add(Canvas* canvas);
  void Remove(Canvas* canvas);
  // Root canvases, by ascending sort order, ties in the order they came.
  const std::vector<Canvas*>& Roots();
  bool Empty() const { return canvases_.empty(); }

private:
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> roots_;
};

}  // namespace corvel
