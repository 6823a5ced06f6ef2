// The item registry: numbering when it wakes, lookups that never fail, the first-person chain,
// and the spawnable templates every peer registers in the same order.

#include "ItemWorld.h"

#include "engine/net/NetworkManager.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/ItemEquipment.h"

namespace corvel::test {
namespace {

// Each test gets its own host without clients and runs one frame before reading the registry. The
// session is made without the tools, so the list holds the seven definitions from kHelmet to
// kVest.
class ItemManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    s.Start(0);
    s.net.Frames(1);
  }
  ItemManager& registry() { return ItemSession::Items(s.net.Host()); }
  ItemSession s;
};

// The templates all carry the id "stale", so CV0 to CV6 can only come from the registry's own
// numbering.
TEST_F(ItemManagerTest, KeysAndIndicesFollowTheListWhateverTheyWereBefore) {
  ASSERT_EQ(registry().ItemsList.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(registry().GetItem(i)->ItemID, Str("CV", i));
    EXPECT_EQ(registry().GetItem(i)->ItemIndex, i);
  }
  EXPECT_EQ(s.net.Host().world->Service<Corvel>().itemManager.Get(), &registry());
}

// Index 7 is one past the end. CloneItemDataByIndex takes an id and returns the registered
// definition itself, not a copy. Ammunition has no first-person object, hence the null from
// GetFPSitem.
TEST_F(ItemManagerTest, LookupsAreExactAndGiveNothingRatherThanFail) {
  ItemManager& r = registry();
  EXPECT_EQ(r.GetIndexByID("CV2"), 2);
  EXPECT_EQ(r.GetIndexByID("cv2"), -1);
  EXPECT_EQ(r.GetIndexByID(""), -1);
  EXPECT_EQ(r.GetItem(-1), nullptr);
  EXPECT_EQ(r.GetItem(7), nullptr);
  EXPECT_EQ(r.GetIndexByName("Rifle"), kRifle);
  EXPECT_EQ(r.GetIndexByName("rifle"), -1);
  EXPECT_EQ(r.GetItemDataByName("Vest"), r.GetItem(kVest));
  EXPECT_EQ(r.CloneItemDataByIndex("CV4"), r.GetItem(kAmmo));
  EXPECT_EQ(r.GetItemDataByID("CV99"), nullptr);
  EXPECT_EQ(r.GetFPSitem(kAmmo), nullptr);
  EXPECT_EQ(r.GetItemIndexByItemData(nullptr), -1);
}

// The pickup is a separate object, so comparing pointers with the list would not find it; the
// lookups still lead back to the definition.
TEST_F(ItemManagerTest, AWorldPickupMapsBackToItsDefinition) {
  ItemData* pickup = s.Drop(kRifle, {1, 0, 0}, 1, 17);
  ASSERT_NE(pickup, nullptr);
  ItemManager& r = registry();
  EXPECT_NE(pickup, r.GetItem(kRifle));
  EXPECT_EQ(r.CloneItemData(pickup), r.GetItem(kRifle));
  EXPECT_EQ(r.GetItemIndexByItemData(pickup), kRifle);
  EXPECT_EQ(pickup->NumTag.Get(), 17);
}

// UsingType 3 and 1 are written in the first-person templates only. The models are built with 0,
// so finding the numbers on ItemEquip shows that they were carried over.
TEST_F(ItemManagerTest, FirstPersonTemplatesLearnTheirItemAndWeaponsLendTheirPose) {
  ItemManager& r = registry();
  EXPECT_EQ(r.ItemEquipments.size(), 3u);  // rifle, knife, medical kit
  FPSItemEquipment* rifle = r.GetFPSitem(kRifle);
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(rifle->ItemID, "CV2");
  EXPECT_EQ(rifle->ItemIndex, kRifle);
  EXPECT_NE(dynamic_cast<FPSWeaponEquipment*>(rifle), nullptr);
  EXPECT_EQ(r.GetItem(kRifle)->ItemEquip->UsingType, 3);
  EXPECT_EQ(r.GetItem(kKnife)->ItemEquip->UsingType, 1);
}

// The definitions are looked for at the end of spawnPrefabs because the manager's template already
// lists five prefabs of its own. If the list holds just these twelve, definition 0 is at 12 - 7 =
// 5.
TEST_F(ItemManagerTest, EveryDefinitionIsSpawnableInListOrderAndOneWithoutHandsCanBeDropped) {
  World::Scope scope(*s.net.Host().world);
  const auto& prefabs = net::NetworkManager::Get()->spawnPrefabs;
  ASSERT_GE(prefabs.size(), 7u);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(prefabs[prefabs.size() - 7 + size_t(i)].Get(), &registry().GetItem(i)->gameObject()) << i;
  ItemData* ammo = ItemData::SpawnDrop(*registry().GetItem(kAmmo), {0, 0, 2}, Quaternion::Identity(), -1, 25);
  ASSERT_NE(ammo, nullptr);
  EXPECT_TRUE(ammo->netId() != net::kInvalidNetId);
  EXPECT_EQ(ammo->Quantity.Get(), 25);
}

}  // namespace
}  // namespace corvel::test
