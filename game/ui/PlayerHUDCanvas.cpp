/*
 * Holds the match display's state as plain values and a set of open page names, without drawing
 * anything. Awake registers the object as Corvel's Hud.
 */
#include "game/ui/PlayerHUDCanvas.h"

#include "engine/core/FieldVisitor.h"
#include "game/core/Corvel.h"
#include "game/ui/KillFeedPopup.h"

namespace corvel {

void PlayerHUDCanvas::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("KillFeed", KillFeed);
  v("AliveText", AliveText);
  v("CountdownText", CountdownText);
  v("broadcastingTime", broadcastingTime);
  v("broadcastDuration", broadcastDuration);
  v("broadcastText", broadcastText);
}

void PlayerHUDCanvas::Awake() { Corvel::Get().Hud = this; }

// Names are kept once, so opening a page twice still needs only one ClosePage.
void PlayerHUDCanvas::OpenPage(const std::string& name) { openPages_.insert(name); }

void PlayerHUDCanvas::ClosePage(const std::string& name) { openPages_.erase(name); }

bool PlayerHUDCanvas::IsPageOpen(const std::string& name) const { return openPages_.contains(name); }

}  // namespace corvel
