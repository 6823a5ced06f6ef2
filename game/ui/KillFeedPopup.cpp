/*
 * Overwrites the stored details with each kill reported, while shown keeps counting up; no earlier
 * kill is kept.
 */
#include "game/ui/KillFeedPopup.h"

namespace corvel {

void KillFeedPopup::Kill(const std::string& victim, const std::string& killer, int killcount,
                         const std::string& killtype) {
  ++shown;
  lastVictim = victim;
  lastKiller = killer;
  lastKillCount = killcount;
  lastKillType = killtype;
}

}  // namespace corvel
