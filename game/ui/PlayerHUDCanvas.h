#pragma once
// The in-match display, as far as the match logic talks to it: the pages opened by name
// ("Win", "Lose", ...), the broadcast line, the countdown and alive texts, and the kill pop-up.
// A data-only stand-in: the canvas draws all of this when it lands, keeping these names.

#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class KillFeedPopup;

class PlayerHUDCanvas : public Component {
public:
  Ref<KillFeedPopup> KillFeed;
  std::string AliveText;
  std::string CountdownText;
  float broadcastingTime = 0;
  float broadcastDuration = 0;
  std::string broadcastText;

  void Fields(FieldVisitor& v) override;
  // Every new HUD takes the registry slot: the one of the level being played.
  void Awake() override;

  void OpenPage(const std::string& name);
  void ClosePage(const std::string& name);
  bool IsPageOpen(const std::string& name) const;
  const std::set<std::string>& OpenPages() const { return openPages_; }

private:
  std::set<std::string> openPages_;
};

}  // namespace corvel
