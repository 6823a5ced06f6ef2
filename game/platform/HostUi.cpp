/*
 * Builds the canvases and widgets used by the host screens, so that anchors, pivots and pointer
 * settings are set up alike. MakeRect creates the child object and its placement; the image, text
 * and fill helpers build on it, and a button is an image with an optional label on top. The
 * returned pointers are to components owned by the created objects, not by the caller.
 */
#include "game/platform/HostUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace corvel {

// Without scaling no CanvasScaler is added. With it, sizes given to the other helpers are in units
// of the 1024 by 576 reference, not in screen pixels.
Canvas* HostUi::MakeCanvas(World& world, std::string name, int sortOrder, bool scaled) {
  GameObject* go = world.CreateGameObject(std::move(name));
  go->AddComponent<RectTransform>();
  if (scaled) {
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1024, 576};
    scaler->followOrientation = true;
    scaler->landscapeMatch = 1;
    scaler->portraitMatch = 0;
  }
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortOrder = sortOrder;
  return canvas;
}

// Both anchors are the same point, so sizeDelta is the real size and position is the offset of the
// centre from that point. For example, anchor {1, 1}, position {-24, -24} and size {48, 48} fit
// exactly into the parent's top right corner.
RectTransform* HostUi::MakeRect(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* go = parent.world().CreateGameObject(std::move(name), &parent.transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = anchor;
  rt->anchorMax = anchor;
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

RectTransform* HostUi::MakeFill(GameObject& parent, std::string name) {
  // Starts as a zero-sized rect in the lower left corner; moving anchorMax to the opposite corner
  // makes it follow the parent's size.
  RectTransform* rt = MakeRect(parent, std::move(name), {0, 0}, {0, 0}, {0, 0});
  rt->anchorMax = {1, 1};
  return rt;
}

UIImage* HostUi::MakeImage(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size,
                           std::string sprite, Color color) {
  RectTransform* rt = MakeRect(parent, std::move(name), anchor, position, size);
  auto* image = rt->gameObject().AddComponent<UIImage>();
  image->sprite = std::move(sprite);
  image->color = color;
  return image;
}

UIText* HostUi::MakeText(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size,
                         std::string text, float fontSize, TextAnchor alignment, Color color) {
  RectTransform* rt = MakeRect(parent, std::move(name), anchor, position, size);
  auto* label = rt->gameObject().AddComponent<UIText>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  // Labels never take the pointer from the widget they sit on.
  label->raycastTarget = false;
  return label;
}

Button* HostUi::MakeButton(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size,
                           std::string sprite, const std::string& label, float fontSize) {
  UIImage* image = MakeImage(parent, std::move(name), anchor, position, size, std::move(sprite));
  auto* button = image->gameObject().AddComponent<Button>();
  // An empty label creates no child at all, as for a close button whose picture says enough.
  // LabelOf then returns null.
  if (!label.empty()) {
    UIText* text = MakeText(image->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, size, label, fontSize,
                            TextAnchor::MiddleCenter);
    // Keeps the label on one line even if it is wider than the button.
    text->wrap = false;
  }
  return button;
}

UIText* HostUi::LabelOf(Button& button) {
  // Relies on the child name that MakeButton gives the label, so the two must change together.
  Transform* label = button.transform().Find("Label");
  return label ? label->gameObject().GetComponent<UIText>() : nullptr;
}

}  // namespace corvel
