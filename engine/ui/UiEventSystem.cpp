/*
 * Turns the frame's mouse or first-touch state into handler calls on canvas objects. PreUpdate
 * boils the input down to down, up and held flags for three buttons, then ends whatever is in
 * flight, skips an idle pointer, or runs Step, which raycasts once and uses that one hit for
 * hover, wheel and buttons. Objects are kept between frames as Ref and fetched again before a
 * call, because an earlier handler may have removed them. lastPosition_ is written when PreUpdate
 * finishes, so the deltas and movement checks made before that compare with the previous frame.
 */
#include "engine/ui/UiEventSystem.h"

#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/Graphic.h"

namespace corvel {

namespace {

// The nearest object from `from` up that has an active, enabled handler of kind H.
template <class H>
GameObject* FindHandler(GameObject* from) {
  // The search starts at `from` itself, and a null `from` gives null, so callers pass a raycast
  // result unchecked. A dead object on the way up ends the search instead of being stepped over.
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->Parent()) {
    GameObject& go = t->gameObject();
    if (!go.IsAlive()) return nullptr;
    for (const auto& c : go.Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return &go;
  }
  return nullptr;
}

// Calls `call` on every active, enabled H of the object; a handler may add or remove components.
template <class H, class F>
void Send(GameObject* go, F call) {
  if (!go || !go->IsAlive() || !go->ActiveInHierarchy()) return;
  // The handlers are collected as refs before the first call, since a call that changes
  // Components() would break a loop over it. Each is checked again just before its turn, so one
  // that an earlier handler disabled is skipped, and one added meanwhile is not called this time.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : go->Components())
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
  for (const Ref<Component>& ref : handlers)
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) call(*dynamic_cast<H*>(c));
}

}  // namespace

UiEventSystem& UiEventSystem::Of(World& world) {
  if (auto* system = world.GetSystem<UiEventSystem>()) return *system;
  // After the input pass: systems run in the order they were added.
  InputSystem::Of(world);
  auto system = std::make_unique<UiEventSystem>();
  // Taken before the move, which leaves `system` empty.
  UiEventSystem* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

bool UiEventSystem::IsPointerOverUi() {
  World* world = World::Current();
  const UiEventSystem* system = world ? world->GetSystem<UiEventSystem>() : nullptr;
  return system && system->overUi_;
}

void UiEventSystem::SetSelected(GameObject* object) {
  // Selecting the same object again sends nothing, so a repeated press does not deselect and
  // reselect it.
  if (object == selected_.Get()) return;
  GameObject* old = selected_.Get();
  // Stored before either call, so a handler that reads Selected() during OnDeselect already sees
  // the new object.
  selected_ = object;
  Send<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  Send<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

GameObject* UiEventSystem::Raycast(World& world, const Vector2& screen, const GameObject* ignore) {
  // Within one step of the world the layout is built once per frame and reused by later raycasts;
  // outside a step it is rebuilt on each call.
  if (layoutFrame_ != world.Time().FrameCount() || !world.InStep()) {
    layout_.Clear();
    CanvasRegistry& registry = world.Service<CanvasRegistry>();
    for (Canvas* canvas : registry.Roots()) layout_.Add(*canvas);
    // A layout built outside a step is marked -1 so that a later step does not take it for its
    // own.
    layoutFrame_ = world.InStep() ? world.Time().FrameCount() : -1;
  }
  // Nodes lie in draw order, so walking backwards meets the front-most first. The test comes
  // before the decrement: three nodes give 2, 1, 0, and an empty list never wraps the unsigned
  // index.
  for (size_t i = layout_.nodes.size(); i-- > 0;) {
    const CanvasNode& node = layout_.nodes[i];
    if (!node.graphic || !node.graphic->raycastTarget || !node.blocksRaycasts) continue;
    GameObject& go = node.rect->gameObject();
    // Leaves out the dragged object's tree, so the hit is what lies beneath it and can take the
    // drop.
    if (ignore && go.transform().IsChildOf(ignore->transform())) continue;
    // A negative clip means the node is not clipped; otherwise it indexes layout_.clips, which are
    // tested in screen coordinates.
    if (node.clip >= 0 && !layout_.clips[static_cast<size_t>(node.clip)].Contains(screen)) continue;
    Affine2 inverse;
    // A transform without an inverse, such as one scaled to zero on an axis, cannot map the point
    // back, so the node cannot be hit.
    if (!node.ToScreen().Inverse(inverse)) continue;
    const Vector2 local = inverse.Apply(screen);
    if (node.local.Contains(local) && node.graphic->HitsLocalPoint(local)) return &go;
  }
  return nullptr;
}

PointerEventData UiEventSystem::Event(const Vector2& position, int button, GameObject* hit) const {
  PointerEventData e;
  e.position = position;
  // With a last position of (100, 50) and a new one of (110, 50) the delta is (10, 0).
  e.delta = position - lastPosition_;
  e.button = button;
  e.pointerCurrentRaycast = hit;
  e.pointerEnter = hovered_.Get();
  return e;
}

// Exits from the old path's objects that the new one lacks (deepest first), then enters into the
// new path's objects that the old one lacked (top first).
void UiEventSystem::Hover(GameObject* hit, PointerEventData& e) {
  GameObject* old = hovered_.Get();
  if (old == hit) return;
  // Both paths run from the object up to its root. Moving from button A to button B inside one
  // panel leaves the panel in both, so only A gets an exit and only B an enter.
  std::vector<GameObject*> oldPath, newPath;
  for (Transform* t = old ? &old->transform() : nullptr; t; t = t->Parent()) oldPath.push_back(&t->gameObject());
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent()) newPath.push_back(&t->gameObject());
  auto in = [](const std::vector<GameObject*>& path, GameObject* go) {
    return std::find(path.begin(), path.end(), go) != path.end();
  };
  std::vector<Ref<GameObject>> exits, enters;
  for (GameObject* go : oldPath)
    if (!in(newPath, go)) exits.emplace_back(go);
  for (auto it = newPath.rbegin(); it != newPath.rend(); ++it)
    if (!in(oldPath, *it)) enters.emplace_back(*it);
  // Updated before sending, so exit handlers already find the new object in pointerEnter.
  hovered_ = hit;
  e.pointerEnter = hit;
  for (const Ref<GameObject>& go : exits) Send<IPointerExitHandler>(go.Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  for (const Ref<GameObject>& go : enters)
    Send<IPointerEnterHandler>(go.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void UiEventSystem::PreUpdate(World& world) {
  const Input& in = world.Service<Input>();
  std::array<bool, 3> down{}, up{}, held{};
  Vector2 position = in.PointerPosition();
  if (in.TouchesCount() > 0) {
    // The first finger is the pointer's left button.
    const Touch t = in.TouchAt(0);
    position = t.position;
    down[0] = t.phase == TouchPhase::Began;
    up[0] = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    // Any phase but the two ending ones counts as held, so a resting finger keeps its press.
    held[0] = !up[0];
    touching_ = true;
  } else if (touching_) {
    // The finger went without a frame showing its end.
    up[0] = presses_[0].held;
    // The lift happens where the finger was last seen, which also keeps the drag from moving on
    // its last frame. After a normal lift the press is already cleared, so no second up is sent.
    position = lastPosition_;
    touching_ = false;
  } else {
    for (int b = 0; b < 3; ++b) {
      down[static_cast<size_t>(b)] = in.KeyDown(MouseButtonKey(b));
      up[static_cast<size_t>(b)] = in.KeyUp(MouseButtonKey(b));
      held[static_cast<size_t>(b)] = in.Key(MouseButtonKey(b));
    }
  }

  if (in.PointerLocked() || world.Service<CanvasRegistry>().Empty()) {
    // Nothing of the canvas is under a pointer that steers the game; drags in flight end.
    PointerEventData e = Event(position, 0, nullptr);
    Hover(nullptr, e);
    for (int b = 0; b < 3; ++b) {
      Press& p = presses_[static_cast<size_t>(b)];
      if (p.dragging) {
        PointerEventData end = Event(position, b, nullptr);
        end.pointerDrag = p.drag.Get();
        Send<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(end); });
      }
      // Each press is forgotten, dragging or not. One that was only held gets neither up nor
      // click, and its later release finds held false and is passed over in Step.
      p = {};
    }
    overUi_ = false;
    lastPosition_ = position;
    return;
  }
  // A pointer that rests over nothing with no button held (always so in a world without a
  // window) costs no walk of the canvas; a panel opening under it is found when it moves or
  // presses.
  const Vector2 scroll = in.Scroll();
  const bool scrolled = !(scroll == Vector2{});
  // A press still held keeps Step running until its release is handled, and a hovered object keeps
  // it running so that its exit can be noticed. A release alone needs no step, because without a
  // held press it does nothing.
  const bool idle = !hovered_ && position == lastPosition_ && !(down[0] || down[1] || down[2]) &&
                    !(presses_[0].held || presses_[1].held || presses_[2].held) && !scrolled;
  if (idle) overUi_ = false;
  else Step(world, position, down, up, held, scroll);
  // Runs for an idle pointer too, since keyboard focus does not depend on where the pointer is.
  if (GameObject* selected = selected_.Get())
    Send<IUpdateSelectedHandler>(selected, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
  lastPosition_ = position;
}

void UiEventSystem::Step(World& world, const Vector2& position, const std::array<bool, 3>& down,
                         const std::array<bool, 3>& up, const std::array<bool, 3>& held, const Vector2& scroll) {
  GameObject* dragged = nullptr;
  for (const Press& p : presses_)
    if (p.dragging && p.drag) dragged = p.drag.Get();
  // Forces Raycast to lay the canvases out afresh, even if an earlier call already did so in this
  // frame.
  layoutFrame_ = -1;
  GameObject* hit = Raycast(world, position, dragged);
  // A drag counts as over the UI even when it has left every canvas.
  overUi_ = hit != nullptr || dragged != nullptr;
  PointerEventData hover = Event(position, 0, hit);
  Hover(hit, hover);
  if (!(scroll == Vector2{})) {
    PointerEventData e = Event(position, 0, hit);
    e.scrollDelta = scroll;
    Send<IScrollHandler>(FindHandler<IScrollHandler>(hit), [&](IScrollHandler& h) { h.OnScroll(e); });
  }

  for (int b = 0; b < 3; ++b) {
    Press& p = presses_[static_cast<size_t>(b)];
    if (down[static_cast<size_t>(b)]) {
      p = {};
      p.held = true;
      p.pressPosition = position;
      GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
      p.click = FindHandler<IPointerClickHandler>(hit);
      // Without a down handler the click object stands in, so it still receives the pointer up.
      p.press = downTarget ? downTarget : p.click.Get();
      p.drag = FindHandler<IDragHandler>(hit);
      // Only button 0 moves the selection. A press where nothing is selectable passes null and so
      // clears it.
      if (b == 0) SetSelected(FindHandler<ISelectHandler>(hit));
      PointerEventData e = Event(position, b, hit);
      e.pressPosition = position;
      e.pointerPress = p.press.Get();
      Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    }
    // A release whose press began elsewhere, or was dropped meanwhile, ends here.
    if (!p.held) continue;

    PointerEventData e = Event(position, b, hit);
    e.pressPosition = p.pressPosition;
    e.pointerPress = p.press.Get();
    // A press at (100, 100) moved to (103, 104) has gone exactly 5 pixels and becomes a drag.
    // Testing `up` as well lets a flick that moves and ends within one frame count as a drag
    // rather than a click.
    if (p.drag && !p.dragging && (held[static_cast<size_t>(b)] || up[static_cast<size_t>(b)]) &&
        (position - p.pressPosition).Magnitude() >= kDragThreshold) {
      p.dragging = true;
      e.dragging = true;
      e.pointerDrag = p.drag.Get();
      Send<IBeginDragHandler>(p.drag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
      Send<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
    } else if (p.dragging && !(position == lastPosition_)) {
      e.dragging = true;
      e.pointerDrag = p.drag.Get();
      Send<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
    }

    // The order is up, then either click or drop, then end of drag, so a drop target acts before
    // the dragged object finishes.
    if (up[static_cast<size_t>(b)]) {
      e.dragging = p.dragging;
      e.pointerDrag = p.drag.Get();
      Send<IPointerUpHandler>(p.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
      // A drag takes the press away from a click.
      if (!p.dragging && p.click && FindHandler<IPointerClickHandler>(hit) == p.click.Get())
        Send<IPointerClickHandler>(p.click.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
      if (p.dragging) {
        // `hit` was found past the dragged tree.
        Send<IDropHandler>(FindHandler<IDropHandler>(hit), [&](IDropHandler& h) { h.OnDrop(e); });
        Send<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
      }
      // Cleared last, because the calls above still read the press.
      p = {};
    }
  }
}

}  // namespace corvel
