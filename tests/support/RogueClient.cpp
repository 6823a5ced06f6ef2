#include "support/RogueClient.h"

#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "engine/net/InternalMessages.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkSystem.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/items/CharacterInventory.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayerConnector.h"
#include "game/match/PlayerLobby.h"
#include "game/match/ScoreManager.h"

namespace corvel::test {

// ---- lookups --------------------------------------------------------------------------------

PlayerLobby* RogueClient::OwnRow() const {
  for (PlayerLobby* row : world_.FindObjectsOfType<PlayerLobby>(true))
    if (row->HasAuthority()) return row;
  return nullptr;
}

PlayerLobby* RogueClient::VictimRow() const {
  for (PlayerLobby* row : world_.FindObjectsOfType<PlayerLobby>(true))
    if (!row->HasAuthority() && !row->PlayerID.Get().empty()) return row;
  return nullptr;
}

PlayerConnector* RogueClient::Connector() const {
  for (PlayerConnector* c : world_.FindObjectsOfType<PlayerConnector>())
    if (c->IsLocalPlayer()) return c;
  return nullptr;
}

CharacterSystem* RogueClient::OwnCharacter() const {
  for (CharacterSystem* c : world_.FindObjectsOfType<CharacterSystem>(true))
    if (c->HasAuthority()) return c;
  return nullptr;
}

CharacterSystem* RogueClient::VictimCharacter() const {
  for (CharacterSystem* c : world_.FindObjectsOfType<CharacterSystem>(true))
    if (!c->HasAuthority() && !c->UserID.Get().empty() && c->UserID.Get() != kRogueUserID) return c;
  return nullptr;
}

NetworkGameplayManager* RogueClient::Gameplay() const {
  World::Scope scope(world_);
  return Corvel::Get().NetworkGameplay.Get();
}

// ---- raw messages ---------------------------------------------------------------------------

void RogueClient::Send(uint16_t type, const net::NetworkWriter& payload, int channel) const {
  if (net::NetworkConnection* conn = net::NetworkSystem::Of(world_).Client().Connection())
    conn->Send(type, payload, channel);
}

void RogueClient::RawCommand(net::NetId object, uint32_t component, uint32_t operation, const net::NetworkWriter& args,
                             int channel) const {
  net::NetworkWriter w;
  w.WritePackedUInt32(object);
  w.WritePackedUInt32(component);
  w.WritePackedUInt32(operation);
  w.WriteRaw(args.Data());
  Send(net::msg::Command, w, channel);
}

void RogueClient::AddPlayer() const {
  net::NetworkWriter w;
  w.WritePackedUInt32(0);
  Send(net::msg::AddPlayer, w);
}

net::NetId RogueClient::NetIdOf(net::NetworkBehaviour& b) { return b.netId(); }

uint32_t RogueClient::IndexOf(net::NetworkBehaviour& b) {
  net::NetworkIdentity* identity = b.Identity();
  return identity ? static_cast<uint32_t>(identity->IndexOf(b)) : 0;
}

// ---- getting there --------------------------------------------------------------------------

void RogueTakesACharacter(RogueClient& rogue) {
  World::Scope scope(rogue.world());
  if (GameManager* game = Corvel::Get().gameManager.Get()) {
    game->UserID = std::string(kRogueUserID);
    game->UserName = std::string(kRogueName);
  }
  if (PlayerConnector* c = rogue.Connector()) c->RequestSpawnWithTeam(0, 1);
}

void RogueFallsSilent(RogueClient& rogue) {
  if (CharacterSystem* own = rogue.OwnCharacter()) {
    own->SendRate = 0;
    own->FarSendRate = 0;
  }
}

// ---- the table ------------------------------------------------------------------------------

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
const std::string kHuge(60000, 'x');
const Vector3 kFarAway{400, 0, 400};

// Runs `f` with the rogue's own character and an honest player's, when both are there.
template <class F>
RogueStep WithCharacters(F f, int frames = 30) {
  return {[f](RogueClient& r) {
            CharacterSystem* own = r.OwnCharacter();
            CharacterSystem* victim = r.VictimCharacter();
            if (own && victim) f(r, *own, *victim);
          },
          frames};
}

// The same with the rogue's own inventory (its character carries one).
template <class F>
RogueStep WithInventory(F f, int frames = 30) {
  return WithCharacters([f](RogueClient& r, CharacterSystem& own, CharacterSystem& victim) {
    if (CharacterInventory* inventory = own.inventory.Get()) f(r, *inventory, own, victim);
  }, frames);
}

template <class F>
RogueStep WithConnector(F f, int frames = 30) {
  return {[f](RogueClient& r) {
            if (PlayerConnector* c = r.Connector()) f(r, *c);
          },
          frames};
}

template <class F>
RogueStep WithRows(F f, int frames = 30) {
  return {[f](RogueClient& r) {
            PlayerLobby* own = r.OwnRow();
            PlayerLobby* victim = r.VictimRow();
            if (own && victim) f(r, *own, *victim);
          },
          frames};
}

std::vector<RogueCase> MakeCases() {
  using S = RogueStage;
  return {
      // ---- the lobby ----
      {"LobbyRowClaimsAnotherPlayersId", S::Lobby,
       {WithRows([](RogueClient&, PlayerLobby& own, PlayerLobby& victim) {
         own.CmdUpdatePlayerInfo("Mallory", 0, victim.PlayerID.Get());
       })}},
      {"LobbyRowPicksACharacterThatDoesNotExist", S::Lobby,
       {WithRows([](RogueClient&, PlayerLobby& own, PlayerLobby&) { own.CmdUpdatePlayerInfo("Mallory", 999, ""); })}},
      {"LobbyRowNamesWithSeparatorsAndOversizedTexts", S::Lobby,
       {WithRows([](RogueClient&, PlayerLobby& own, PlayerLobby&) {
         own.CmdNameChanged("Eve,|\n" + kHuge);
         own.CmdUpdatePlayerInfo("1,2|3,\x1b[31m" + kHuge, 0, "");
       })}},
      {"LobbyCommandsOnAnotherPlayersRow", S::Lobby,
       {WithRows([](RogueClient&, PlayerLobby&, PlayerLobby& victim) {
         victim.CmdUpdatePlayerInfo("pwned", 0, "mallory-user");
         victim.CmdNameChanged("pwned");
         victim.CmdTeamChange();
         victim.CmdReadyToBegin(false);
       })}},

      // ---- in the level, with the connector ----
      {"ClaimsAnotherPlayersCharacter", S::Connector,
       {WithConnector([](RogueClient& r, PlayerConnector& c) {
         if (CharacterSystem* victim = r.VictimCharacter())
           c.CmdRequestAuthorizedCharacter(victim->UserID.Get(), c.PlayerNetID);
       })}},
      {"ClaimsUnderAnotherNetworkId", S::Connector,
       {WithConnector([](RogueClient& r, PlayerConnector& c) {
         if (CharacterSystem* victim = r.VictimCharacter()) {
           c.CmdTellServerMyInfo(victim->NetID, "Ben2", "", "");
           c.CmdRequestAuthorizedCharacter(victim->UserID.Get(), victim->NetID);
           c.CmdRequestAuthorizedCharacter("", -1);
         }
       })}},
      {"TellsANameAndTeamWithSeparators", S::Connector,
       {WithConnector([](RogueClient&, PlayerConnector& c) {
         c.CmdTellServerMyInfo(c.PlayerNetID, "Eve,3,|9,9,|Bob", "A|B,C\n", "key|,");
       })}},
      {"TellsAgainAndAgainWithNewTeams", S::Connector,
       {WithConnector([](RogueClient&, PlayerConnector& c) {
         for (int i = 0; i < 500; ++i) c.CmdTellServerMyInfo(c.PlayerNetID, "Mallory", Str("team", i), "");
       }, 60)},
       false, true},
      {"TellsOversizedTexts", S::Connector,
       {WithConnector([](RogueClient&, PlayerConnector& c) {
         c.CmdTellServerMyInfo(c.PlayerNetID, kHuge, kHuge, kHuge);
       })}},
      {"SpawnsUnderAnotherPlayersId", S::Connector,
       {WithConnector([](RogueClient& r, PlayerConnector& c) {
         if (CharacterSystem* victim = r.VictimCharacter())
           c.CmdRequestSpawnWithTeam(Vector3::Zero(), c.PlayerNetID, victim->UserID.Get(), victim->UserName.Get(), 0,
                                     "", 2, 0);
       })}},
      {"SpawnsUnderAnotherNetworkId", S::Connector,
       {WithConnector([](RogueClient& r, PlayerConnector& c) {
         if (CharacterSystem* victim = r.VictimCharacter()) {
           c.CmdRequestSpawnPlayer(Vector3::Zero(), victim->NetID, "mallory-a", "Mallory", 0, "", 0);
           c.CmdRequestSpawnWithTeam(Vector3::Zero(), -1, "mallory-b", "Mallory", 0, "", 2, 0);
         }
       })}},

      // ---- in the level, with a character of its own ----
      {"AsksForASecondCharacter", S::Playing,
       {{[](RogueClient& r) { r.AddPlayer(); }, 90},
        WithConnector([](RogueClient&, PlayerConnector& c) {
          c.CmdRequestSpawnWithTeam(Vector3::Zero(), c.PlayerNetID, std::string(kRogueUserID), "Mallory", 0, "", 5, 0);
        }),
        {[](RogueClient& r) { r.AddPlayer(); }, 60}}},
      {"RenumbersItsCharacterAsAnotherPlayers", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem& victim) {
         own.CmdGetAuthorized(victim.NetID);
       })}},
      {"RespawnsWhileAliveOnAnotherTeam", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem& victim) {
         own.CmdRespawn(static_cast<uint8_t>(victim.Team + 7), 0);
       })}},
      {"AnnouncesAFakeDeath", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem& victim) {
         own.CmdOnDead(victim.NetID, own.NetID, "Kill");
       }, 240)}},  // long enough for a dead body to be destroyed
      {"TeleportsWithATransformSample", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem&) { own.CmdUpdateTransform(kFarAway, 90); })}},
      {"TeleportsWithASpawnPlacement", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem&) { own.CmdOnSpawned(kFarAway); })}},
      {"SendsNonFiniteNumbers", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem&) {
         own.CmdUpdateTransform(Vector3(kNaN, 0, 0), 0);
         own.CmdUpdateTransform(Vector3(0, kInfinity, 0), 0);
         own.CmdUpdateTransform(Vector3::Zero(), kNaN);
         own.CmdOnSpawned(Vector3(0, 0, -kInfinity));
       })}},
      {"ChangesToABodyStateWithoutPreset", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem&) { own.CmdChangeState(200); })}},
      {"ChatsUnderAnotherPlayersName", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem& victim) {
         const std::string forged = "<color=yellow>" + victim.UserName.Get() + " : </color>";
         own.CmdSendMessage(forged + "my loot is yours");
         own.CmdSendMessage("hi\n" + forged + "gg");
       })},
       true},
      {"CommandsOnAnotherPlayersCharacter", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem& victim) {
         victim.CmdRespawn(9, 0);
         victim.CmdOnDead(own.NetID, victim.NetID, "Kill");
         victim.CmdGetAuthorized(own.NetID);
         victim.CmdChangeState(1);
         victim.CmdUpdateTransform(kFarAway, 0);
         victim.CmdOnSpawned(kFarAway);
         victim.CmdSendMessage("<color=yellow>Ben : </color>hi");
       })}},
      {"CommandsOnTheServersObjects", S::Playing,
       {WithCharacters([](RogueClient& r, CharacterSystem& own, CharacterSystem& victim) {
         if (NetworkGameplayManager* gameplay = r.Gameplay(); gameplay && gameplay->scoreManager)
           gameplay->scoreManager->CmdScoreUpdate(own.NetID, victim.NetID, 50);
       })}},
      {"UnknownObjectsComponentsAndOperations", S::Playing,
       {WithCharacters([](RogueClient& r, CharacterSystem& own, CharacterSystem&) {
         const net::NetworkWriter none;
         r.RawCommand(987654, 0, net::NetOperationId("CmdChangeState"), none);
         r.RawCommand(own.netId(), 99, net::NetOperationId("CmdChangeState"), none);
         r.RawCommand(own.netId(), 0, 0xDEADBEEF, none);
         r.RawCommand(own.netId(), 0, net::NetOperationId("RpcODead"), none);
       })}},
      {"MalformedArguments", S::Playing,
       {WithCharacters([](RogueClient& r, CharacterSystem& own, CharacterSystem&) {
         net::NetworkWriter truncated;
         truncated.WriteByte(0xFF);
         r.Command(own, "CmdUpdateTransform", 1.0f);  // one argument short
         r.RawCommand(own.netId(), 0, net::NetOperationId("CmdSendMessage"), truncated);
         r.Command(own, "CmdChangeState", uint32_t{70000});  // does not fit a byte
       })}},

      // ---- items: every claim is checked against what the server handed over ----
      {"DropsAnItemItNeverGot", S::Playing,
       {WithInventory([](RogueClient&, CharacterInventory& inv, CharacterSystem& own, CharacterSystem&) {
         for (const char* key : {"CV0", "CV1", "CV2", "CV3"})
           inv.CmdDropitem(key, -1, 1, own.transform().Position(), Quaternion::Identity());
       })}},
      {"DropsMoreThanItHasHugeAndNegativeCounts", S::Playing,
       {WithInventory([](RogueClient&, CharacterInventory& inv, CharacterSystem& own, CharacterSystem&) {
         const Vector3 here = own.transform().Position();
         for (const int num : {100000, std::numeric_limits<int>::max(), 0, -1, std::numeric_limits<int>::min()})
           inv.CmdDropitem("CV0", std::numeric_limits<int>::max(), num, here, Quaternion::Identity());
       })}},
      {"DropsFarAwayAndUnknownItems", S::Playing,
       {WithInventory([](RogueClient&, CharacterInventory& inv, CharacterSystem& own, CharacterSystem&) {
         inv.CmdDropitem("CV0", -1, 1, kFarAway, Quaternion::Identity());
         inv.CmdDropitem("CV999999", -1, 1, own.transform().Position(), Quaternion::Identity());
         inv.CmdDropitem(kHuge, -1, 1, own.transform().Position(), Quaternion::Identity());
       })}},
      {"TradesWithAStoreItNeverOpened", S::Playing,
       {WithInventory([](RogueClient&, CharacterInventory& inv, CharacterSystem&, CharacterSystem&) {
         inv.CmdAddItemSync("CV0", 1, -1, -1);
         inv.CmdPutCollector("CV0", 0, 1, -1);
         inv.CmdRemoveItemSync(0, 1);
       })}},
      {"TakesFromStoreIndicesOutOfRange", S::Playing,
       {WithInventory([](RogueClient&, CharacterInventory& inv, CharacterSystem&, CharacterSystem&) {
         for (const int index : {-1, 99999, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
           inv.CmdRemoveItemSync(index, 1);
           inv.CmdPutCollector("CV1", index, 1, -1);
         }
       })}},
      {"ShowsOnItsBodyItemsItNeverGot", S::Playing,
       {WithInventory([](RogueClient&, CharacterInventory& inv, CharacterSystem&, CharacterSystem&) {
         inv.CmdUpdateOtherInventory("0,1,2,3,4,5,6,7,8,9,10,11,");
         inv.CmdUpdateOtherInventory("999999,-7,x,");
         inv.CmdUpdateOtherInventory(kHuge);
         inv.CmdUpdateOtherInventory(std::string(4000, ','));
       })}},
      {"CommandsOnAnotherPlayersInventory", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem&, CharacterSystem& victim) {
         if (CharacterInventory* theirs = victim.inventory.Get()) {
           theirs->CmdDropitem("CV0", -1, 1, victim.transform().Position(), Quaternion::Identity());
           theirs->CmdUpdateOtherInventory("-1,-1,-1,");
           theirs->CmdAddItemSync("CV0", 1, -1, -1);
           theirs->CmdRemoveItemSync(0, 1);
           theirs->CmdPutCollector("CV0", 0, 1, -1);
         }
       })}},
      {"FloodsItemClaims", S::Playing,
       {WithInventory([](RogueClient&, CharacterInventory& inv, CharacterSystem& own, CharacterSystem&) {
          for (int i = 0; i < 3000; ++i) {
            inv.CmdDropitem("CV0", -1, 1, own.transform().Position(), Quaternion::Identity());
            inv.CmdUpdateOtherInventory("0,");
          }
        }, 180)},
       false, true},

      // ---- floods ----
      {"FloodsTheChatWithHugeLines", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem&) {
          for (int i = 0; i < 800; ++i) own.CmdSendMessage(kHuge);
        }, 240)},
       true, true},
      {"FloodsTheServerWithCalls", S::Playing,
       {WithCharacters([](RogueClient& r, CharacterSystem& own, CharacterSystem&) {
          net::NetworkWriter w;
          w.WritePackedUInt32(own.netId());
          w.WritePackedUInt32(0);
          w.WritePackedUInt32(net::NetOperationId("RpcODead"));
          for (int i = 0; i < 5000; ++i) r.Send(net::msg::Rpc, w);
        }, 180)},
       false, true},
      {"FloodsCommandsForUnknownObjects", S::Playing,
       {{[](RogueClient& r) {
          for (uint32_t i = 0; i < 5000; ++i) r.RawCommand(500000 + i, 0, net::NetOperationId("CmdChangeState"), {});
        }, 180}},
       false, true},
      {"FloodsAddPlayerRequests", S::Playing,
       {{[](RogueClient& r) {
          for (int i = 0; i < 2000; ++i) r.AddPlayer();
        }, 180}},
       false, true},
      {"FloodsRefusedClaims", S::Playing,
       {WithCharacters([](RogueClient&, CharacterSystem& own, CharacterSystem&) {
          for (int i = 0; i < 5000; ++i) own.CmdRespawn(3, 0);
        }, 180)},
       false, true},
  };
}

}  // namespace

const std::vector<RogueCase>& RogueCases() {
  static const std::vector<RogueCase> cases = MakeCases();
  return cases;
}

}  // namespace corvel::test
