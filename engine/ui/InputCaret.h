#pragma once
// Draws an input field's caret, selection and composition underline over its text. The field
// makes one on a child of its text component while editing; it is never a raycast target.

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace corvel {

class InputField;

class InputCaret : public Graphic {
public:
  Ref<InputField> field;

  void Populate(CanvasRenderer& out, const CanvasNode& node) override;
  bool HitsLocalPoint(const Vector2&) const override { return false; }
};

}  // namespace corvel
