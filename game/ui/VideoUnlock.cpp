/*
 * Requests a video and, when the result comes back, alerts the player and runs the caller's
 * action.
 */
#include "game/ui/VideoUnlock.h"

#include "engine/core/Component.h"
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

void VideoUnlock::Ask(Component& entry, std::function<void()> unlocked) {
  Ref<Component> self = &entry;
  ClientIdeSystem::Control(ClientIde::Video, "unLock", [self, unlocked = std::move(unlocked)](bool success) {
    if (!success) {
      AdShow::AdAlert("完整观看视频获取奖励", "Watch videos to earn rewards");
      return;
    }
    AdShow::AdAlert("解锁成功", " Unlocked for successfully");
    // The success alert has been shown by now either way; the action is skipped if the entry is
    // gone, since it may use that entry.
    if (self) unlocked();
  });
}

}  // namespace corvel
