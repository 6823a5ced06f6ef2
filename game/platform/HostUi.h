#pragma once
// Builds the host screens' canvas pieces in code: a top canvas, rects, pictures, labels and
// buttons with the generated art of assets/ui/host/. Every helper returns the new widget; its
// object is a child of `parent`. Sizes and positions are canvas units from the anchor point.

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/TextMesh.h"

namespace corvel {

class Button;
class Canvas;
class GameObject;
class RectTransform;
class UIImage;
class UIText;
class World;

class HostUi {
public:
  static constexpr const char* kCard = "ui/host/card.png";
  static constexpr const char* kWideCard = "ui/host/wide_card.png";
  static constexpr const char* kToast = "ui/host/toast.png";
  static constexpr const char* kNativeCard = "ui/host/native_card.png";
  static constexpr const char* kGreenButton = "ui/host/button_green.png";
  static constexpr const char* kGreyButton = "ui/host/button_grey.png";
  static constexpr const char* kOrangeButton = "ui/host/button_orange.png";
  static constexpr const char* kClose = "ui/host/close.png";

  // A root canvas on its own object; with `scaled`, it keeps 576 units across the short side of
  // the screen (1024 × 576 landscape, 576 × 1024 portrait), as the host's own screens do.
  static Canvas* MakeCanvas(World& world, std::string name, int sortOrder, bool scaled);
  static RectTransform* MakeRect(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size);
  // A rect spanning the whole parent.
  static RectTransform* MakeFill(GameObject& parent, std::string name);
  static UIImage* MakeImage(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size,
                            std::string sprite, Color color = Color::White());
  static UIText* MakeText(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size,
                          std::string text, float fontSize, TextAnchor alignment, Color color = Color::White());
  // A picture that takes clicks, with a centred label child named "Label" (none when `label` is
  // empty).
  static Button* MakeButton(GameObject& parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size,
                            std::string sprite, const std::string& label, float fontSize = 24);
  // The label a MakeButton made.
  static UIText* LabelOf(Button& button);
};

}  // namespace corvel
