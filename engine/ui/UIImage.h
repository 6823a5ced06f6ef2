#pragma once
// A picture on the canvas (named apart from render/Image, the pixels): a sprite by resource path
// (empty draws plain white), tinted by its colour. Filled draws the part fillAmount gives of it,
// across (Horizontal) or up (Vertical), from the origin's side.

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace corvel {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
void Visit(FieldVisitor& v, std::string_view name, ImageType& type);
void Visit(FieldVisitor& v, std::string_view name, FillMethod& method);

class UIImage : public Graphic {
public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;

  void Fields(FieldVisitor& v) override;

  // The sprite's picture size in pixels; 0 × 0 without one.
  Vector2 NativeSize();
  // Sizes the rect to the sprite's picture.
  void SetNativeSize();

  void Populate(CanvasRenderer& out, const CanvasNode& node) override;
};

}  // namespace corvel
