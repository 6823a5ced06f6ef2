#include "game/ui/GUIKillBadgeManager.h"

namespace corvel {

void GUIKillBadgeManager::PushKillText(const std::string& killer, const std::string& victim,
                                       const std::string& killword) {
  kills.push_back({killer, victim, killword});
}

}  // namespace corvel
