/*
 * Shows a text and hides the panel again with a single timer routine.
 */
#include "game/ui/MsgPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/UIText.h"
#include "game/ui/UIManager.h"

namespace corvel {

void MsgPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("message", message);
}

void MsgPanel::SendMsg(const std::string& msg, float seconds) {
  if (message) message->text = msg;
  // A newer message restarts the timer, so the old one cannot cut it short.
  if (hiding_) StopRoutine(hiding_);
  hiding_ = StartRoutine(HideAfter(seconds));
}

Routine MsgPanel::HideAfter(float seconds) {
  co_await WaitRealSeconds{seconds};
  // Cleared first, so a later SendMsg does not stop a finished routine.
  hiding_ = 0;
  UIManager::Instance().HidePanel<MsgPanel>();
}

}  // namespace corvel
