#pragma once
// A texture shown as it is over the rect, from its uvRect (0..1, from the picture's bottom left).

#include <string>

#include "engine/ui/Graphic.h"

namespace corvel {

class RawImage : public Graphic {
public:
  std::string texture;
  UiRect uvRect{0, 0, 1, 1};

  void Fields(FieldVisitor& v) override;
  void Populate(CanvasRenderer& out, const CanvasNode& node) override;
};

}  // namespace corvel
