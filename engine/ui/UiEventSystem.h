#pragma once
// The pointer on a world's canvases (one per world, added with its first canvas): each frame,
// after the input pass and before Update, it finds the front-most raycast target under the
// pointer (later in draw order is in front; canvases by sort order; inactive objects, graphics
// that are not raycast targets and subtrees of groups that do not block raycasts are passed
// over) and sends enter, exit, down, up, click, drag, drop and wheel events (see EventHandlers.h).
// Touches drive it like the left mouse button; a locked pointer steers the game and touches no
// canvas. A pointer resting over nothing with no button held costs no walk (so a world without a
// window pays nothing for its canvas). It runs on real time, so panels work at time scale 0.

#include <array>

#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventHandlers.h"

namespace corvel {

class UiEventSystem final : public WorldSystem {
public:
  // Pixels the pointer moves with a button held before a drag begins.
  static constexpr float kDragThreshold = 5;

  static UiEventSystem& Of(World& world);

  // Whether the current world's pointer is over a raycast target of a canvas (or dragging on
  // one): gameplay leaves such a press alone.
  static bool IsPointerOverUi();
  bool PointerOverUi() const { return overUi_; }

  // Keyboard focus.
  GameObject* Selected() const { return selected_.Get(); }
  void SetSelected(GameObject* object);

  // The front-most raycast target at a screen point, ignoring the tree of `ignore`; null for none.
  GameObject* Raycast(World& world, const Vector2& screen, const GameObject* ignore = nullptr);

  void PreUpdate(World& world) override;

private:
  struct Press {
    bool held = false;
    Vector2 pressPosition;
    Ref<GameObject> press;  // the down handler's object (or the hit)
    Ref<GameObject> click;  // the click handler's object
    Ref<GameObject> drag;   // the drag handler's object
    bool dragging = false;
  };

  void Step(World& world, const Vector2& position, const std::array<bool, 3>& down, const std::array<bool, 3>& up,
            const std::array<bool, 3>& held, const Vector2& scroll);
  void Hover(GameObject* hit, PointerEventData& e);
  PointerEventData Event(const Vector2& position, int button, GameObject* hit) const;

  CanvasLayout layout_;
  int layoutFrame_ = -1;
  Ref<GameObject> hovered_;
  Ref<GameObject> selected_;
  std::array<Press, 3> presses_;
  Vector2 lastPosition_;
  bool touching_ = false;
  bool overUi_ = false;
};

}  // namespace corvel
