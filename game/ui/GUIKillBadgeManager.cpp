#include "game/ui/GUIKillBadgeManager.h"

namespace corvel {

void GUIKillBadgeManager::PushKillText(const std::string& killer, const std::string& victim,
                                       const std::string& killword) {
  // The feed shows the latest lines; a long match must not grow it without end.
  if (kills.size() >= kMaxLines) kills.erase(kills.begin());
  kills.push_back({killer, victim, killword});
}

}  // namespace corvel
