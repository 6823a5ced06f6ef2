#pragma once
// Base of the widgets a player works (Button, Slider; input fields later): interactable or not
// (its own flag and every canvas group above it), a colour transition on its target graphic
// (normal, highlighted under the pointer, pressed, disabled) and keyboard focus: a press selects
// it, and the event system sends the selected one its select, deselect and per-frame updates.

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace corvel {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

  void Fields(FieldVisitor& v);
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
  bool interactable = true;
  // The graphic the transition tints; the object's own when empty.
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Its flag and the canvas groups above it.
  bool IsInteractable() const;
  void SetInteractable(bool value);
  bool IsHighlighted() const { return hovered_; }
  bool IsPressed() const { return pressed_; }
  bool HasFocus() const { return selected_; }

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect() override { selected_ = true; }
  void OnDeselect() override { selected_ = false; }

  // Puts the transition's colour on the target graphic.
  void UpdateTransition();

protected:
  Graphic* Target() const;

private:
  bool hovered_ = false;
  bool pressed_ = false;
  bool selected_ = false;
};

}  // namespace corvel
