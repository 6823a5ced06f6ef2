#pragma once
// Base of every widget that draws on a canvas (UIImage, RawImage, UIText): one per object. Its
// colour is tinted by the transition of a Selectable that targets it and faded by the canvas
// groups above it. A raycast target receives the pointer; a graphic that is not one lets it
// through to what is behind.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"

namespace corvel {

class CanvasRenderer;
struct CanvasNode;
class GlyphAtlas;

class Graphic : public Component {
public:
  Color color = Color::White();
  bool raycastTarget = true;

  void Fields(FieldVisitor& v) override;
  // Subclasses that handle these call them first.
  void OnEnable() override;
  void OnDisable() override;

  // Set by a Selectable's colour transition; multiplies the colour when drawn.
  Color tint = Color::White();

  RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }
  // Colour × tint, its alpha also × the groups' alpha.
  Color DrawColor(float groupAlpha) const;

  // The canvas pass: a frame first lets every text ask for its glyphs, then each graphic adds
  // its quads in draw order.
  virtual void RequireGlyphs(GlyphAtlas& atlas, const CanvasNode& node) {
    (void)atlas;
    (void)node;
  }
  virtual void Populate(CanvasRenderer& out, const CanvasNode& node) = 0;
  // Whether a point of the rect (local units) hits this graphic; the rect test is done.
  virtual bool HitsLocalPoint(const Vector2& local) const {
    (void)local;
    return true;
  }
};

}  // namespace corvel
