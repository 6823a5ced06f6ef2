#pragma once
// What the canvas's event system tells components. A component takes an event by deriving from
// its handler interface beside Component:
//
//   class DropSlot : public Component, public IDropHandler {
//     void OnDrop(PointerEventData& e) override { ... e.pointerDrag ... }
//   };
//
// Down, up, click, begin-drag, drag, end-drag, drop and scroll go to the nearest object, from the one
// under the pointer up through its parents, that has an active, enabled handler for them (every
// such handler on that object). Enter and exit go to every object the pointer's path enters or
// leaves. The objects in an event are valid during the call only: keep a Ref.

#include "engine/math/Vector2.h"

namespace corvel {

class GameObject;

struct PointerEventData {
  // Pixels from the screen's bottom left, like Input.
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  // The wheel's turn this frame (notches, y up = away from the player), for scroll events.
  Vector2 scrollDelta;
  // 0 left, 1 right, 2 middle.
  int button = 0;
  // The front-most raycast target under the pointer.
  GameObject* pointerCurrentRaycast = nullptr;
  // The object that took the press, the one dragged (the begin-drag handler), and the one the
  // pointer is over.
  GameObject* pointerPress = nullptr;
  GameObject* pointerDrag = nullptr;
  GameObject* pointerEnter = nullptr;
  bool dragging = false;
};

class IPointerEnterHandler {
public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
// A press and release over the same handler.
class IPointerClickHandler {
public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
// On the target under the pointer when a drag ends; the dragged object's own tree never is one.
class IDropHandler {
public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};
// The wheel turned over the object.
class IScrollHandler {
public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
// Keyboard focus: the selected object gets select and deselect, and each frame while selected an
// update in which it reads keys and text (an input field).
class ISelectHandler {
public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};
class IUpdateSelectedHandler {
public:
  virtual ~IUpdateSelectedHandler() = default;
  virtual void OnUpdateSelected() = 0;
};

}  // namespace corvel
