#pragma once
// The objects placed in a level, saved by the server every few seconds under the level's name
// and placed again when the level is entered. Networked, with no synchronised state: the server
// saves and loads, and each peer clears its own store when the level asks for a fresh start.

#include <string>

#include "engine/net/NetworkBehaviour.h"

namespace corvel {

class SceneSave : public net::NetworkBehaviour {
public:
  static constexpr const char* kIdSuffix = "OBJID";
  static constexpr const char* kUidSuffix = "OBJUID";
  static constexpr const char* kPositionSuffix = "OBJPOS";
  static constexpr const char* kRotationSuffix = "OBJROT";

  bool AutoSave = true;
  float SaveInterval = 3;
  // Wipe the level's placed objects each time it is entered.
  bool ClearEveryplay = false;
  float timeTemp = 0;

  void Fields(FieldVisitor& v) override;
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<SceneSave>(); }

  void Start() override;
  void OnStartClient() override;
  void Update() override;

  // Server: every placed object's item, unique id, place and rotation, the four texts in one
  // transaction.
  void SaveObjectPlacing();
  // Server: the saved objects placed again through the item registry. Damaged texts are used as
  // far as they read and kept aside under key + ".damaged".
  void LoadObjectPlacing();
  void ClearObjectPlacing();
  void LevelIsLoaded();

private:
  std::string Scene() const;
};

}  // namespace corvel
