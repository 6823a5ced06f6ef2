/*
 * Requests the channel information when an icon starts and applies the answer's showAdIcon to the
 * icons found in the world at that moment.
 */
#include "game/platform/AdShowIcon.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/platform/ChannelObj.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

void AdShowIcon::Start() {
  // The callback captures the world, not this icon, so the answer still works if the icon was
  // destroyed while waiting.
  World* world = &this->world();
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ClientIdeSystem::ChannelCallback([world](const ChannelObj& channel) {
                             // An answer, not a frame: the search runs once per start.
                             for (AdShowIcon* icon : world->FindObjectsOfType<AdShowIcon>(true))
                               icon->ChengeShow(channel.showAdIcon);
                           }));
}

void AdShowIcon::ChengeShow(bool show) { gameObject().SetActive(show); }

}  // namespace corvel
