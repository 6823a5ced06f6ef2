#pragma once
// A won prize and its amount, with a button that takes it.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;
class UIImage;
class UIText;

class TipsPanel : public BasePanel {
public:
  Ref<UIImage> image;
  Ref<UIText> countText;
  Ref<Button> getBtn;
  // The prize pictures: [1] for prizes of type 2, [0] for every other.
  std::vector<std::string> sprites;
  std::function<void()> GetAction;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;

  void UpdateContext(int type, int count, std::function<void()> action);
  void Get();
};

}  // namespace corvel
