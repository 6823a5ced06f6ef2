#pragma once
// One kind of item. The same template is the kind's definition in the item registry and, as a
// spawned copy, the world pickup that lies on the ground with a count and a tag (for guns: the
// rounds in the magazine) until a character takes it.

#include <functional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"

namespace corvel {

class FPSItemEquipment;
class GameObject;
class ItemEquipment;
class World;

class ItemData : public net::NetworkBehaviour {
public:
  // Resource path of the icon.
  std::string ImageSprite;
  std::string ItemName;
  std::string ItemNamech;
  std::string Description;
  std::string Descriptionch;
  int Price = 0;
  bool Stack = true;
  bool UniqueItem = false;
  bool HideOnUse = true;
  Ref<FPSItemEquipment> ItemFPS;
  Ref<ItemEquipment> ItemEquip;
  net::SyncVar<int> Quantity{this, 1};
  net::SyncVar<int> NumTag{this, -1};
  AudioClip SoundPickup;
  std::string ItemID;
  int ItemIndex = 0;
  bool SavePreviousUse = true;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<ItemData>(); }

  // Server: a character takes this world item. It goes to the character only when its inventory
  // (on the server: the account of what the owner carries) has room; otherwise it stays lying.
  virtual void Pickup(GameObject* character);
  void SetupDrop(int numtag, int num);
  void RemoveItem();
  // Shows the HUD's marker at the item; the HUD arrives later.
  void GetInfo();

  // Server: a world copy of `definition` at the given place with its count and tag, spawned on
  // the network; null when it could not be made.
  static ItemData* SpawnDrop(const ItemData& definition, const Vector3& position, const Quaternion& rotation,
                             int numtag, int num);
  // Server: a networked copy of `prototype` at the given place; `setup` runs on it before the
  // spawn, so the spawn message carries what it set. Null when it could not be made or spawned.
  static GameObject* SpawnCopy(World& world, const GameObject& prototype, const Vector3& position,
                               const Quaternion& rotation, const std::function<bool(GameObject&)>& setup = {});
};

}  // namespace corvel
