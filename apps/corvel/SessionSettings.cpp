/*
 * Looks for the network session on each update and, once it exists, copies in the settings that
 * were given, leaves the others as they were, and destroys its own object so that this happens
 * only once.
 */
#include "apps/corvel/SessionSettings.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/Corvel.h"
#include "game/match/GameNetwork.h"

namespace corvel {

void SessionSettings::Update() {
  GameNetwork* session = Corvel::Get().gameNetwork.Get();
  if (!session) return;
  if (port) session->networkPort = *port;
  if (!matchMakerAddress.empty()) {
    session->matchMakerAddress = matchMakerAddress;
    session->matchMakerPort = matchMakerPort;
  }
  LogInfo(Str("The menu's matches use port ", session->networkPort, " and the match-maker at ",
              session->matchMakerAddress, ":", session->matchMakerPort));
  world().Destroy(&gameObject());
}

}  // namespace corvel
