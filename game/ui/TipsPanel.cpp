/*
 * Shows a prize and runs the caller's action when it is taken. UpdateContext stores the action,
 * and Get uses it up and then hides the panel.
 */
#include "game/ui/TipsPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/platform/AdShow.h"
#include "game/ui/UIManager.h"

namespace corvel {

void TipsPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("image", image);
  v("countText", countText);
  v("getBtn", getBtn);
  v("sprites", sprites);
}

void TipsPanel::Init() {
  OnClick(getBtn, [this] { Get(); });
}

void TipsPanel::ShowPanel() {
  PanelFadeIn();
  AdShow::AdCom();
}

void TipsPanel::UpdateContext(int type, int count, std::function<void()> action) {
  if (countText) countText->text = std::to_string(count);
  const size_t index = type == 2 ? 1 : 0;
  // With too few sprites the previous picture stays, though the count has already changed.
  if (image && index < sprites.size()) {
    image->sprite = sprites[index];
    image->SetNativeSize();
  }
  GetAction = std::move(action);
}

void TipsPanel::Get() {
  // Moved out and cleared before the call, so a second click during the hide animation finds no
  // action, and an action that calls UpdateContext keeps the new one it stored.
  if (std::function<void()> action = std::move(GetAction)) {
    GetAction = nullptr;
    action();
  }
  UIManager::Instance().HidePanel<TipsPanel>();
}

}  // namespace corvel
