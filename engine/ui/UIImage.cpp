/*
 * Draws an image as a single quad, looking its sprite up in the world's UiTextures service each
 * time. For a filled image the rect and the texture region are cut by the same fraction, so the
 * picture is cropped and not squeezed. The two enums are visited by name through the tables below,
 * so a new value needs an entry there.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>

#include "engine/core/EnumNames.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/UiTextures.h"

namespace corvel {

namespace {
constexpr EnumNames<ImageType, 2> kTypeNames{{{ImageType::Simple, "Simple"}, {ImageType::Filled, "Filled"}}};
constexpr EnumNames<FillMethod, 2> kFillNames{{{FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"}}};
}  // namespace

void Visit(FieldVisitor& v, std::string_view name, ImageType& type) { VisitEnumByName(v, name, type, kTypeNames, "image type"); }
void Visit(FieldVisitor& v, std::string_view name, FillMethod& method) {
  VisitEnumByName(v, name, method, kFillNames, "fill method");
}

void UIImage::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", sprite);
  v("imageType", type);
  v("fillMethod", fillMethod);
  v("fillOrigin", fillOrigin);
  v("fillAmount", fillAmount);
}

Vector2 UIImage::NativeSize() {
  const UiTextures::Entry* e = world().Service<UiTextures>().Get(world(), sprite);
  // An entry can exist before its picture is loaded, so both are tested before the size is read.
  if (!e || !e->loaded) return {0, 0};
  return {static_cast<float>(e->image.width), static_cast<float>(e->image.height)};
}

void UIImage::SetNativeSize() {
  if (RectTransform* rt = rectTransform()) rt->SetSize(NativeSize());
}

void UIImage::Populate(CanvasRenderer& out, const CanvasNode& node) {
  World& w = out.CurrentWorld();
  const UiTextures::Entry* e = w.Service<UiTextures>().Get(w, sprite);
  const CanvasTexture* texture = e && e->loaded ? &e->texture : nullptr;
  const Color c = DrawColor(node.alpha);
  UiRect r = node.local;
  AtlasRegion uv{0, 0, 1, 1};
  if (type == ImageType::Filled) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 0) {
        r.width *= f;
        uv.u1 = f;
      } else {
        // The left edge must move before the width shrinks, as it needs the full width. With x 10,
        // width 200 and a fill of 0.25, x becomes 160, the width 50, and u runs from 0.75 to 1.
        r.x += r.width * (1 - f);
        r.width *= f;
        uv.u0 = 1 - f;
      }
    } else if (fillOrigin == 0) {
      r.height *= f;
      // The rect's y grows upwards but v grows downwards, so the bottom quarter of the picture is
      // v from 0.75 to 1.
      uv.v0 = 1 - f;
    } else {
      r.y += r.height * (1 - f);
      r.height *= f;
      uv.v1 = f;
    }
  }
  out.Element(node, sprite, c);
  out.Quad(node, r, uv, c, texture);
}

}  // namespace corvel
