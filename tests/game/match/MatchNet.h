#pragma once
// Test support for the match: a host and clients, each with the persistent managers a device
// has (game manager, registry, player manager, HUD stand-ins), the level's gameplay manager
// spawned by the host, and characters handed to chosen clients.

#include <functional>
#include <string>
#include <vector>

#include "support/NetHarness.h"

#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "game/GameComponents.h"
#include "game/characters/HumanCharacter.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayersManager.h"
#include "game/ui/GUIKillBadgeManager.h"
#include "game/ui/KillFeedPopup.h"
#include "game/ui/PlayerHUDCanvas.h"

namespace corvel::test {

class MatchTest : public ::testing::Test {
protected:
  // `playerManager` is the component type of each device's player manager; `extra` registers the
  // test's own types.
  explicit MatchTest(const std::string& playerManager = "PlayerManager",
                     std::function<void(ComponentRegistry&)> extra = {}) {
    net.registerComponents = [extra](ComponentRegistry& r) {
      RegisterGameComponents(r);
      if (extra) extra(r);
    };
    net.assets["templates/gameplay.json"] = R"({"name": "Gameplay", "components": [{"type": "NetworkIdentity"},
      {"type": "NetworkGameplayManager", "AutoSpawn": false}, {"type": "PlayersManager"},
      {"type": "ScoreManager"}, {"type": "ChatLog"}]})";
    net.assets["templates/player.json"] = R"({"name": "player", "components": [{"type": "NetworkIdentity"},
      {"type": "PlayerCharacter", "DestroyOnDead": false}]})";
    net.assets["templates/mortal.json"] = R"({"name": "mortal", "components": [{"type": "NetworkIdentity"},
      {"type": "PlayerCharacter", "DestroyOnDead": true, "DestroyDelay": 3}]})";
    net.assets["templates/bot.json"] = R"({"name": "bot", "components": [{"type": "NetworkIdentity"},
      {"type": "HumanCharacter", "DestroyOnDead": true, "DestroyDelay": 3}]})";
    net.managerJson = Str(R"({"type": "NetworkManager", "autoCreatePlayer": false, "spawnPrefabs": [
        {"template": "templates/gameplay.json"}, {"template": "templates/player.json"},
        {"template": "templates/mortal.json"}, {"template": "templates/bot.json"}]},
      {"type": "GameManager"}, {"type": "CorvelManager"}, {"type": ")",
                          playerManager, R"("},
      {"type": "PlayerHUDCanvas", "KillFeed": {"ref": "Net"}}, {"type": "KillFeedPopup"},
      {"type": "GUIKillBadgeManager"})");
  }

  // The host, then `clients` clients one after another (so that client i is the server's
  // connection i + 1); every device gets its own user id.
  void Start(int clients) {
    net.StartHost();
    for (int i = 0; i < clients; ++i) {
      const size_t c = net.AddClient();
      ASSERT_TRUE(net.Until([&] {
        const auto& client = net.Client(c).Net().Client();
        return client.IsConnected() && client.Connection()->IsReady();
      }));
    }
    Game(net.Host()).UserID = "host-user";
    for (size_t i = 0; i < net.ClientCount(); ++i) Game(net.Client(i)).UserID = Str("user-", i);
  }
  std::vector<Peer*> Peers() {
    std::vector<Peer*> out{&net.Host()};
    for (size_t i = 0; i < net.ClientCount(); ++i) out.push_back(&net.Client(i));
    return out;
  }
  std::vector<Peer*> Clients() {
    std::vector<Peer*> out;
    for (size_t i = 0; i < net.ClientCount(); ++i) out.push_back(&net.Client(i));
    return out;
  }
  // The server's connection to client i.
  net::NetworkConnection* ConnectionOf(size_t client) {
    return net.Host().Net().Server().Connections().at(client + 1);
  }

  static Corvel& Registry(Peer& peer) { return peer.world->Service<Corvel>(); }
  static GameManager& Game(Peer& peer) { return *peer.world->FindObjectOfType<GameManager>(); }
  static PlayerHUDCanvas& Hud(Peer& peer) { return *peer.world->FindObjectOfType<PlayerHUDCanvas>(); }
  static NetworkGameplayManager* Gameplay(Peer& peer) { return Registry(peer).NetworkGameplay.Get(); }
  static PlayersManager& Players(Peer& peer) { return *Gameplay(peer)->playersManager; }
  static std::vector<KillBadgeText>& Feed(Peer& peer) {
    return peer.world->FindObjectOfType<GUIKillBadgeManager>()->kills;
  }
  static KillFeedPopup& Popup(Peer& peer) { return *peer.world->FindObjectOfType<KillFeedPopup>(); }

  // Copies the gameplay template on the host, lets `setup` change it, spawns it and waits until
  // every device has registered its copy and started it.
  NetworkGameplayManager* SpawnGameplay(const std::function<void(NetworkGameplayManager&)>& setup = {}) {
    World& host = *net.Host().world;
    NetworkGameplayManager* gameplay = nullptr;
    {
      World::Scope scope(host);
      GameObject* go = host.Instantiate(*host.LoadTemplate("templates/gameplay.json"));
      gameplay = go->GetComponent<NetworkGameplayManager>();
      if (setup) setup(*gameplay);
      EXPECT_TRUE(net.Host().manager->Server().Spawn(go));
    }
    EXPECT_TRUE(net.Until([&] {
      for (Peer* p : Peers())
        if (!Gameplay(*p)) return false;
      return true;
    }));
    net.Frames(1);
    return gameplay;
  }

  // Makes a character from `path` on the host with the player's identity, owned by client
  // `owner` (its player object) or by the server (owner -1), and waits until every device has it.
  HumanCharacter* SpawnCharacter(const std::string& path, int netID, const std::string& user, int owner = -1,
                                 Vector3 position = {}) {
    World& host = *net.Host().world;
    HumanCharacter* character = nullptr;
    {
      World::Scope scope(host);
      GameObject* go = host.Instantiate(*host.LoadTemplate(path), position, Quaternion::Identity());
      character = go->GetComponent<HumanCharacter>();
      character->NetID = netID;
      character->UserID = user;
      auto& server = net.Host().manager->Server();
      EXPECT_TRUE(owner < 0 ? server.Spawn(go) : server.AddPlayerForConnection(*ConnectionOf(owner), go));
    }
    const net::NetId id = character->netId();
    EXPECT_TRUE(net.Until([&] {
      for (Peer* p : Peers())
        if (!On<HumanCharacter>(*p, id)) return false;
      return owner < 0 || On<HumanCharacter>(net.Client(static_cast<size_t>(owner)), id)->HasAuthority();
    }));
    net.Frames(1);
    return character;
  }

  template <class T>
  static T* On(Peer& peer, net::NetId id) {
    for (T* t : peer.world->FindObjectsOfType<T>(true))
      if (t->netId() == id) return t;
    return nullptr;
  }

  // A blow dealt on the host, where the damage rule runs, in a battle that has started (human
  // characters take no damage before).
  void Hit(DamageManager& target, uint8_t damage, int attacker) {
    World::Scope scope(*net.Host().world);
    Game(net.Host()).IsBattleStart = true;
    target.ApplyDamage(damage, {1, 0, 0}, attacker, 0);
  }

  // Runs `fn` with the host as the current world.
  void OnHost(const std::function<void()>& fn) {
    World::Scope scope(*net.Host().world);
    fn();
  }

  NetHarness net;
};

}  // namespace corvel::test
