#pragma once
// Test support for saves: the item session with the player-save service and a scene saver
// template, each peer with its own in-memory preference store (a host and its clients are
// separate devices).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/PreferenceStore.h"
#include "game/characters/CharacterLiving.h"
#include "game/items/ItemWorld.h"
#include "game/items/ObjectPlacing.h"
#include "game/persistence/PlayerSave.h"
#include "game/persistence/SaveText.h"
#include "game/persistence/SceneSave.h"

namespace corvel::test {

class SaveSession {
public:
  explicit SaveSession(Wire wire = Wire::InProcess) : s(wire, true) {
    s.net.managerJson += R"(, {"type": "PlayerSave"})";
    s.net.assets["templates/test/scenesave.json"] =
        R"({"name": "SceneSave", "components": [{"type": "NetworkIdentity"},
          {"type": "SceneSave", "AutoSave": false}]})";
    // A survivor (health, food and water) who starts with ammunition and a knife.
    std::string survivor = s.net.assets["templates/test/survivor.json"];
    const std::string inventory = R"("DefaultHand": {"template": "templates/test/hands.json"})";
    survivor.replace(survivor.find(inventory), inventory.size(),
                     inventory + R"(, "EquipStarter": true, "StarterItems": [
      {"item": {"template": "templates/test/ammo.json"}, "Num": 60},
      {"item": {"template": "templates/test/knife.json"}, "Num": 1}])");
    s.net.assets["templates/test/starter_survivor.json"] = survivor;
    const std::string box = R"({"template": "templates/test/box.json"},)";
    s.net.managerJson.replace(s.net.managerJson.find(box), box.size(),
                              box + R"( {"template": "templates/test/starter_survivor.json"},
      {"template": "templates/test/scenesave.json"}, {"template": "templates/test/placed_crate.json"},)");
  }
  ~SaveSession() {
    for (Peer* p : s.Peers()) p->world->SetPreferences(nullptr);
  }

  // The host and `clients` clients, each with a store of its own (or the one given for the host).
  void Start(int clients, std::unique_ptr<PreferenceStore> hostStore = nullptr) {
    s.net.StartHost();
    stores.push_back(hostStore ? std::move(hostStore) : PreferenceStore::InMemory());
    s.net.Host().world->SetPreferences(stores.back().get());
    ItemSession::Game(s.net.Host()).UserID = "host-user";
    for (int i = 0; i < clients; ++i) {
      s.AddClient();
      stores.push_back(PreferenceStore::InMemory());
      s.net.Client(size_t(i)).world->SetPreferences(stores.back().get());
    }
  }
  Peer& host() { return s.net.Host(); }
  Peer& client(size_t i) { return s.net.Client(i); }
  PreferenceStore& HostStore() { return *stores.at(0); }
  PreferenceStore& ClientStore(size_t i) { return *stores.at(i + 1); }
  static PlayerSave& Save(Peer& p) { return *p.world->FindObjectOfType<PlayerSave>(); }

  // A server-side scene saver in the host's level.
  SceneSave* AddSceneSave() {
    return ItemSession::In(host(), [&] {
      GameObject* go = host().world->Instantiate(*host().world->LoadTemplate("templates/test/scenesave.json"),
                                                 Vector3{}, Quaternion::Identity());
      EXPECT_TRUE(host().Net().Server().Spawn(go));
      return go->GetComponent<SceneSave>();
    });
  }
  std::vector<ObjectPlacing*> Placed(Peer& p) { return p.world->FindObjectsOfType<ObjectPlacing>(); }

  ItemSession s;
  std::vector<std::unique_ptr<PreferenceStore>> stores;
};

}  // namespace corvel::test
