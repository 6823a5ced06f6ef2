/*
 * Switches the dialog's object on and off at once, with no animation, after calling the matching
 * advert hook.
 */
#include "game/ui/UnlockPanel.h"

#include "engine/core/GameObject.h"
#include "game/platform/AdShow.h"

namespace corvel {

void UnlockPanel::ShowPanel() {
  AdShow::AdCom();
  gameObject().SetActive(true);
}

void UnlockPanel::HidePanel() {
  AdShow::AdLevelChoose();
  gameObject().SetActive(false);
}

}  // namespace corvel
