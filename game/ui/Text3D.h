#pragma once
// A name tag: 3-D text that turns to face the main camera every frame and vanishes (scale 0)
// farther than `Distance` from it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class TextMesh;

class Text3D : public Component {
public:
  // The text drawn; the one on the object when not set.
  Ref<TextMesh> text;
  float Distance = 3000;

  void Fields(FieldVisitor& v) override;
  void LateUpdate() override;

  void SetText(const std::string& texts);
  // What the tag shows; empty without a text.
  std::string Text() const;

private:
  TextMesh* Mesh() const;
};

}  // namespace corvel
