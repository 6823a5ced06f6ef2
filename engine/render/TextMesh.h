#pragma once
// Text drawn in the world, facing its transform's forward: name labels above characters,
// floating damage numbers.

#include <string>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

namespace corvel {

class TextMesh : public Renderer {
public:
  std::string text;
  Color color = Color::White();
  // Height of one line in metres.
  float size = 1;

  void Fields(FieldVisitor& v) override;
};

}  // namespace corvel
