/*
 * Answers from the owner's entry list whether a character may drop, show or use something, and
 * removes what is spent. Counting and spending both walk owner_.Items, so there is no second tally
 * to keep in step. Three small memories sit beside the list: the last position sample, which
 * Observe must keep fresh for WithinReach to judge distance well; the effect credits; and one
 * remembered store move, which stops counting once its entry changes or leaves the store.
 */
#include "game/items/InventoryLedger.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/CharacterInventory.h"
#include "game/items/FPSItemUsing.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/InventoryText.h"
#include "game/items/ItemData.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemSticker.h"

namespace corvel {

namespace {

// How long a position sample may be old before it earns no more room (the far send interval and
// some jitter), and the speed assumed when the character has no motor.
constexpr float kLongestSampleGap = 3;
constexpr float kFallbackTopSpeed = 10;
// Adds a quarter to the top speed when allowing for movement. At top speed 10 with a sample 1
// second old, a reach of 3 becomes 3 + 10 * 1.25 * 1 = 15.5.
constexpr float kReachSpeedFactor = 1.25f;

}  // namespace

int InventoryLedger::Holds(const std::string& key) const {
  int64_t total = 0;
  for (const Collector& c : owner_.Items)
    if (c && c->Item && c->Item->ItemID == key && c->Num > 0) total += c->Num;
  // Summed in 64 bits and capped at 100000 * 100 = 10000000, so the cast to int cannot overflow
  // however many entries match.
  return static_cast<int>(std::min<int64_t>(total, inventory_text::kMaxCount * 100LL));
}

void InventoryLedger::Take(const std::string& key, int amount) {
  // Copied: taking empties entries, which leave the list.
  const std::vector<Collector> entries = owner_.Items;
  for (const Collector& c : entries) {
    if (amount <= 0) return;
    if (!c || !c->Item || c->Item->ItemID != key || c->Num < 1) continue;
    // What RemoveFromEntry returns counts as taken, and the rest falls to later entries: 5 against
    // entries of 3 and 4 takes 3, then 2. A list that runs out early is not reported, so Holds has
    // to be asked first.
    amount -= owner_.RemoveFromEntry(c, amount);
  }
}

void InventoryLedger::Give(ItemData* item, int num, int numtag) {
  if (item && num > 0) owner_.AddItemByItemDataNoLimit(item, num, numtag, -1);
}

float InventoryLedger::Now() const { return owner_.world().Time().Time(); }

void InventoryLedger::Observe() {
  const CharacterSystem* character = owner_.character.Get();
  if (!character) return;
  const Vector3 sample = character->positionSync.Get();
  // Only a changed value restarts the clock. A character standing still therefore ages too, and
  // its allowance grows up to kLongestSampleGap.
  if (!sampleSeen_ || sample != lastSample_) {
    lastSample_ = sample;
    lastSampleAt_ = Now();
    sampleSeen_ = true;
  }
}

bool InventoryLedger::WithinReach(const Vector3& position, float reach) const {
  const CharacterSystem* character = owner_.character.Get();
  const Vector3 here = owner_.transform().Position();
  // Without a character there is no synced position or speed, so the plain reach from the owner's
  // own transform applies.
  if (!character) return Vector3::Distance(position, here) <= reach;
  float top = kFallbackTopSpeed;
  if (const CharacterMotor* motor = character->Motor.Get())
    top = std::max({motor->maxForwardSpeed, motor->maxSidewaysSpeed, motor->maxBackwardsSpeed, 1.0f});
  // Presets can raise the assumed top speed but not lower it.
  for (const BodyStatePreset& preset : character->MovementPreset) top = std::max({top, preset.MoveSpeedMax});
  // With no sample yet, the age counts as the longest gap. The clamp also keeps a negative age
  // from shrinking the reach.
  const float age = sampleSeen_ ? std::clamp(Now() - lastSampleAt_, 0.0f, kLongestSampleGap) : kLongestSampleGap;
  const float room = reach + top * kReachSpeedFactor * age;
  // Either position is enough: the last synced one or where the server's own copy stands.
  return Vector3::Distance(position, character->positionSync.Get()) <= room ||
         Vector3::Distance(position, here) <= room;
}

std::string InventoryLedger::EquipmentRefusal(const std::string& text) const {
  const size_t stickers = owner_.StickerCount();
  // Each element is at most an int and its comma.
  if (text.size() > 12 * stickers + 16) return Str("an equipment text of ", text.size(), " characters");
  const inventory_text::ParsedEquipment parsed = inventory_text::ParseEquipment(text, stickers);
  // The parser would skip a bad element and read on; here a single warning refuses the whole text.
  if (!parsed.warnings.empty()) return Str("a malformed equipment text: ", parsed.warnings.front());
  if (parsed.elements > stickers) return Str(parsed.elements, " equipment elements for ", stickers, " slots");
  const ItemManager* registry = owner_.Registry();
  for (const inventory_text::EquipmentValue& value : parsed.values) {
    if (value.index == -1) continue;
    if (value.index < -1) return Str("slot ", value.position, " shows index ", value.index);
    const ItemData* item = registry ? registry->GetItem(value.index) : nullptr;
    if (!item) return Str("slot ", value.position, " shows item ", value.index, ", which does not exist");
    if (Holds(item->ItemID) < 1) return Str("slot ", value.position, " shows ", item->ItemID, ", which it was never given");
    // ParseEquipment stops at `stickers` elements, so the position is below StickerCount when it
    // is used as an index.
    const ItemSticker* sticker = owner_.itemStickers[value.position].Get();
    const ItemEquipment* equip = item->ItemEquip.Get();
    if (!sticker || !equip) return Str("slot ", value.position, " cannot show ", item->ItemID);
    // Stickers of these two types take an item of whatever equip type; the others need an exact
    // match.
    const bool anyEquippable = sticker->equipType == EquipType::PrimaryUse || sticker->equipType == EquipType::FPSItemView;
    if (!anyEquippable && equip->itemType != sticker->equipType)
      return Str("slot ", value.position, " does not fit ", item->ItemID);
  }
  return {};
}

int InventoryLedger::ClampTag(const ItemData& definition, int numtag) {
  const FPSItemEquipment* fps = definition.ItemFPS.Get();
  const auto* weapon = fps ? fps->gameObject().GetComponent<FPSWeaponEquipment>() : nullptr;
  if (!weapon) return numtag;
  // The inner max keeps the upper bound from falling below -1, which std::clamp requires. With
  // AmmoMax 30, a tag of 45 becomes 30 and -7 becomes -1.
  return std::clamp(numtag, -1, std::max(-1, weapon->AmmoMax));
}

std::array<int, kConsumableEffectCount> InventoryLedger::EffectsOf(const ItemData& item) const {
  std::array<int, kConsumableEffectCount> amounts{};
  const FPSItemEquipment* fps = item.ItemFPS.Get();
  const auto* using_ = fps ? fps->gameObject().GetComponent<FPSItemUsing>() : nullptr;
  // The amounts sit on the object that FPSItemUsing names in Item, not on the item itself. A break
  // anywhere in this chain leaves them all zero.
  const ConsumableEffects* effects = using_ && using_->Item ? using_->Item->GetComponent<ConsumableEffects>() : nullptr;
  if (!effects) return amounts;
  for (int e = 0; e < kConsumableEffectCount; ++e) amounts[e] = effects->EffectAmount(static_cast<ConsumableEffect>(e));
  return amounts;
}

bool InventoryLedger::SpendOnEffect(ConsumableEffect effect, int amount) {
  const size_t e = static_cast<size_t>(effect);
  // A negative enum value turns into a huge size_t, so this one check covers both ends.
  if (e >= credits_.size()) return false;
  if (amount <= 0) return true;
  const float now = Now();
  Credit& credit = credits_[e];
  // Credit must cover the whole amount by itself; a remainder is not added to what a new unit
  // gives.
  if (credit.until >= now && credit.amount >= amount) {
    credit.amount -= amount;
    return true;
  }
  for (const Collector& c : owner_.Items) {
    if (!c || !c->Item || c->Num < 1) continue;
    const std::array<int, kConsumableEffectCount> gives = EffectsOf(*c->Item);
    if (gives[e] < amount) continue;
    // One unit of the item pays for all it gives, for a short while.
    owner_.RemoveFromEntry(c, 1);
    // Every credit is replaced, so leftovers from an earlier item are lost. If a unit gives 20 of
    // one effect and 5 of another, spending the 20 leaves 0 and 5, and a command for the 5 within
    // two seconds costs no further unit.
    for (size_t k = 0; k < credits_.size(); ++k) credits_[k] = {gives[k], now + kEffectCreditSeconds};
    credit.amount -= amount;
    // Returning here also ends the loop, which must not go on over a list that the removal may
    // have shortened.
    return true;
  }
  return false;
}

void InventoryLedger::RememberMove(CharacterInventory& store, const std::shared_ptr<ItemCollector>& entry) {
  // Key and count are copied because the entry is shared and may change later; RememberedMove
  // compares against these copies. A null entry is stored as no move.
  moved_ = {&store, entry, entry && entry->Item ? entry->Item->ItemID : std::string(), entry ? entry->Num : 0};
}

std::shared_ptr<ItemCollector> InventoryLedger::RememberedMove(const CharacterInventory& store) const {
  if (moved_.store.Get() != &store || !moved_.entry) return nullptr;
  const auto& items = store.Items;
  // Looks for the same entry object, not an equal one, so another stack of the same kind does not
  // match.
  if (std::find(items.begin(), items.end(), moved_.entry) == items.end()) return nullptr;
  const ItemCollector& e = *moved_.entry;
  return e.Item && e.Item->ItemID == moved_.key && e.Num == moved_.num ? moved_.entry : nullptr;
}

void InventoryLedger::SettleMove() {
  // Going through RememberedMove means that an entry changed since the move is left alone. The
  // move is forgotten in either case.
  if (CharacterInventory* store = moved_.store.Get())
    if (const std::shared_ptr<ItemCollector> left = RememberedMove(*store)) store->RemoveFromEntry(left, left->Num);
  ForgetMove();
}

}  // namespace corvel
