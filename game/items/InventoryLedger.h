#pragma once
// The server's account of what a remote client's character carries, kept in that character's
// inventory list on the server. The owner's own list is not trusted: whatever the server hands
// over is added here when it is sent, and every command that drops, trades, shows or consumes an
// item must be covered by what is here, which it then spends.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/items/ConsumableEffect.h"

namespace corvel {

class CharacterInventory;
class ItemData;
struct ItemCollector;

class InventoryLedger {
public:
  // How far from the character a drop may land or a store may be traded with.
  static constexpr float kReach = 3;
  // How long one consumed item covers the effects it gives (one use sends several commands).
  static constexpr float kEffectCreditSeconds = 2;

  explicit InventoryLedger(CharacterInventory& owner) : owner_(owner) {}

  // Units of the kind `key` on the list, all entries together.
  int Holds(const std::string& key) const;
  // Takes `amount` of the kind from the list, first entries first.
  void Take(const std::string& key, int amount);
  // Adds without the slot limit and without equipping (the server copy shows only the text).
  void Give(ItemData* item, int num, int numtag);

  // Server, every frame: notes when the character's position sample last changed.
  void Observe();
  // Whether `position` is within reach of the character as the server knows it, allowing for the
  // way it may have gone since its last position sample.
  bool WithinReach(const Vector3& position, float reach = kReach) const;

  // Why the equipment text cannot be what the owner shows, or empty when it can.
  std::string EquipmentRefusal(const std::string& text) const;

  // A gun's tag is the rounds in its magazine: kept within [-1, AmmoMax].
  static int ClampTag(const ItemData& definition, int numtag);

  bool SpendOnEffect(ConsumableEffect effect, int amount);

  // A store entry the owner moved inside the store (put elsewhere without holding it): its content
  // now lies twice in the store, and is not the owner's when the next put overwrites it.
  void RememberMove(CharacterInventory& store, const std::shared_ptr<ItemCollector>& entry);
  // The remembered entry while it is still in `store` as it was, else null.
  std::shared_ptr<ItemCollector> RememberedMove(const CharacterInventory& store) const;
  // Anything else touched the store first: the copy left behind goes, and the move is forgotten.
  void SettleMove();
  void ForgetMove() { moved_ = {}; }

private:
  struct Credit {
    int amount = 0;
    float until = -1;
  };
  struct Move {
    Ref<CharacterInventory> store;
    std::shared_ptr<ItemCollector> entry;
    std::string key;
    int num = 0;
  };

  float Now() const;
  // The effect amounts of one unit of `item` when it is a consumable, else all zero.
  std::array<int, kConsumableEffectCount> EffectsOf(const ItemData& item) const;

  CharacterInventory& owner_;
  std::array<Credit, kConsumableEffectCount> credits_{};
  Move moved_;
  Vector3 lastSample_;
  float lastSampleAt_ = 0;
  bool sampleSeen_ = false;
};

}  // namespace corvel
