#pragma once
// The privacy-policy text view: asks the host for the text, shows it (a "-1" answer keeps the text
// the view had) and scrolls to the top. The text widget follows `contetText` through `onText`.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class ScrollRect;

class QPPDetails : public Component {
public:
  std::string contetText;
  Ref<GameObject> View;
  Ref<ScrollRect> scrollView;  // optional; follows scrollPosition when the text arrives
  float scrollPosition = 1;  // vertical, 1 = top
  std::function<void(const std::string&)> onText;

  void Fields(FieldVisitor& v) override;
  void show();
  void hide();
  void OnText(const std::string& text);
};

}  // namespace corvel
