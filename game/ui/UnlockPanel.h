#pragma once
// The skin-unlock dialog's frame: shown and hidden in place, with the advert hooks of a dialog.

#include "engine/core/Component.h"

namespace corvel {

class UnlockPanel : public Component {
public:
  void ShowPanel();
  void HidePanel();
  // Unlocking is the skin shop's; the dialog does nothing itself.
  void UnLockSkin() {}
};

}  // namespace corvel
