// The body half of the inventory: entries on stickers, the item in the hands with its
// first-person object, and the equipment text other peers rebuild the models from.

#include "ItemWorld.h"

#include "engine/render/Renderer.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/ItemEquipment.h"

namespace corvel::test {
namespace {

// The session, hero and world scope are set up as members, so they last through each test, and the
// scope is released before the session because it is declared last.
class EquipmentSlotsTest : public ::testing::Test {
protected:
  void SetUp() override {
    s.Start(0);
    hero = s.Spawn("templates/test/hero.json");
    scope = std::make_unique<World::Scope>(*s.net.Host().world);
    inv = hero->inventory.Get();
  }
  ItemData* Def(int i) { return s.Def(s.net.Host(), i); }
  // at() throws when the hero has too few stickers, instead of reading past the end of the list.
  ItemSticker& Slot(int i) { return *inv->itemStickers.at(size_t(i)); }
  std::string Held() { return ModelOn(Slot(kFpsSlot)); }

  ItemSession s;
  CharacterSystem* hero = nullptr;
  CharacterInventory* inv = nullptr;
  std::unique_ptr<World::Scope> scope;
};

TEST_F(EquipmentSlotsTest, StickersAreNumberedInTreeOrderInactiveOnesIncluded) {
  ASSERT_EQ(inv->StickerCount(), 8u);
  // The index is also the position of a slot's field in the equipment text, so an inactive sticker
  // that was skipped would shift the fields after it.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Slot(i).Index, i);
  EXPECT_EQ(Slot(kMeleeSlot).Tag, "melee");
  EXPECT_FALSE(Slot(kMeleeSlot).gameObject().ActiveSelf());
  EXPECT_EQ(inv->FPSObject.Get(), &Slot(kFpsSlot));
}

TEST_F(EquipmentSlotsTest, ASecondHelmetTakesTheOccupiedSlotAndBothStayListed) {
  const Collector helmet = inv->AddItemByItemData(Def(kHelmet), 1, -1, -1);
  const Collector cap = inv->AddItemByItemData(Def(kCap), 1, -1, -1);
  inv->EquipItemByCollector(helmet);
  EXPECT_EQ(ModelOn(Slot(kHeadSlot)), "HelmetModel");
  inv->EquipItemByCollector(cap);
  EXPECT_EQ(helmet->EquipIndex, -1);
  EXPECT_EQ(cap->EquipIndex, kHeadSlot);
  // An old model still attached until the end of the frame would make this count 2.
  EXPECT_EQ(Slot(kHeadSlot).transform().ChildCount(), 1) << "the first model is gone in the same frame";
  EXPECT_EQ(ModelOn(Slot(kHeadSlot)), "CapModel");
  EXPECT_EQ(inv->Items.size(), 2u);
  // One field per sticker holds the catalogue index of the item shown there, or -1 for none. The
  // cap is item 1 and sits in the first slot, so the text begins with 1 and the other seven fields
  // are -1.
  EXPECT_EQ(inv->GenStickerTextData(), "1,-1,-1,-1,-1,-1,-1,-1,");
}

// The rifle keeps its holster slot while it is held, so two stickers carry its model; the
// holster's is hidden and left out of the text.
TEST_F(EquipmentSlotsTest, AGunInTheHandsHidesItsHolsterAndTheTextShowsOnlyTheHand) {
  const Collector helmet = inv->AddItemByItemData(Def(kHelmet), 1, -1, -1);
  const Collector rifle = inv->AddItemByItemData(Def(kRifle), 1, 12, -1);
  inv->EquipItemByCollector(helmet);
  inv->EquipItemByCollector(rifle);
  EXPECT_EQ(inv->GenStickerTextData(), "0,-1,2,-1,-1,-1,-1,-1,");
  inv->ToggleUseEquipped(rifle);
  EXPECT_TRUE(rifle->InUse);
  EXPECT_EQ(ModelOn(Slot(kHandSlot)), "RifleModel");
  EXPECT_EQ(ModelOn(Slot(kPrimarySlot)), "RifleModel");
  EXPECT_FALSE(Slot(kPrimarySlot).IsVisible);
  for (Renderer* r : Slot(kPrimarySlot).gameObject().GetComponentsInChildren<Renderer>(true)) EXPECT_FALSE(r->Enabled());
  // Item 2 has moved from the third field to the sixth, the hand. The third is -1 although the
  // holster still has its model, so other peers show a single rifle.
  EXPECT_EQ(inv->GenStickerTextData(), "0,-1,-1,-1,-1,2,-1,-1,");
  EXPECT_EQ(inv->TDEquipment.Get(), Slot(kHandSlot).GetEquipped());
}

TEST_F(EquipmentSlotsTest, TheHeldObjectFollowsTheHeldItemAndBareHandsComeBackInTheLatePass) {
  s.net.Frames(1);
  EXPECT_EQ(Held(), "Hands") << "nothing held: bare hands";
  const Collector rifle = inv->AddItemByItemData(Def(kRifle), 1, 12, -1);
  const Collector knife = inv->AddItemByItemData(Def(kKnife), 1, -1, -1);
  inv->EquipItemByCollector(rifle);
  inv->EquipItemByCollector(knife);
  inv->ToggleUseEquipped(rifle);
  EXPECT_EQ(Held(), "RifleFPS");
  // The cast gives null when the held object is not a gun, and the next line stops the test before
  // it is used.
  auto* weapon = dynamic_cast<FPSWeaponEquipment*>(inv->FPSEquipment.Get());
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(weapon->CollectorSlot, rifle);
  EXPECT_EQ(weapon->Ammo, 12) << "the magazine comes from the entry";
  // Using another item replaces the held one without putting it away first: the old first-person
  // object goes, and the rifle's InUse is cleared.
  inv->ToggleUseEquipped(knife);
  EXPECT_EQ(Held(), "KnifeFPS");
  EXPECT_EQ(Slot(kFpsSlot).transform().ChildCount(), 1);
  EXPECT_FALSE(rifle->InUse);
  EXPECT_TRUE(Slot(kPrimarySlot).IsVisible) << "the rifle is back in its holster";
  EXPECT_EQ(inv->previousPrimaryItem, knife);

  inv->RemoveItemByCollector(knife, 1);
  // The hands count as free right after the removal, but the bare-hands object is expected only
  // after the next frame.
  EXPECT_TRUE(inv->IsFreeHanded());
  s.net.Frames(1);
  EXPECT_EQ(Held(), "Hands");
}

TEST_F(EquipmentSlotsTest, SwappingStickersMovesAnEntryOntoAFreeSlotOfItsKind) {
  const Collector rifle = inv->AddItemByItemData(Def(kRifle), 1, -1, -1);
  inv->EquipItemByCollector(rifle);
  ASSERT_EQ(rifle->EquipIndex, kPrimarySlot);
  // The destination comes first and the slot being emptied second.
  inv->SwapEquppedSticker(&Slot(kPrimary2Slot), &Slot(kPrimarySlot));
  EXPECT_EQ(rifle->EquipIndex, kPrimary2Slot);
  EXPECT_TRUE(Slot(kPrimarySlot).IsEmpty());
  // The old slot must also drop its reference to the entry, not just its model.
  EXPECT_EQ(Slot(kPrimarySlot).itemCollector, nullptr);
  EXPECT_EQ(ModelOn(Slot(kPrimary2Slot)), "RifleModel");
  // A slot of another kind takes nothing.
  inv->SwapEquppedSticker(&Slot(kSecondarySlot), &Slot(kPrimary2Slot));
  EXPECT_EQ(rifle->EquipIndex, kPrimary2Slot);
  EXPECT_TRUE(Slot(kSecondarySlot).IsEmpty());
}

TEST_F(EquipmentSlotsTest, AReceivedTextRebuildsOnlyTheSlotsItNames) {
  CharacterSystem* seen = s.Spawn("templates/test/hero.json");
  // Set before the text arrives, because DrivenHere() depends on whose character this is, and a
  // mirror takes its models from the text.
  seen->NetID = 9;  // somebody else's character: this copy only mirrors it
  CharacterInventory& mirror = *seen->inventory;
  ASSERT_FALSE(mirror.DrivenHere());
  // Fields go to slots by position: 0 puts a helmet on the first, 6 a vest on the second and 2 a
  // rifle on the sixth. The text has six fields for eight slots, and the last two are simply not
  // named.
  mirror.OnInventoryChanged("0,6,-1,-1,-1,2,");
  EXPECT_EQ(ModelOn(*mirror.itemStickers[kHeadSlot]), "HelmetModel");
  EXPECT_EQ(ModelOn(*mirror.itemStickers[kBodySlot]), "VestModel");
  EXPECT_EQ(ModelOn(*mirror.itemStickers[kHandSlot]), "RifleModel");
  EXPECT_TRUE(mirror.IsReady);
  // The address is remembered because a rebuilt helmet would have the same name and could not be
  // told apart by it.
  const GameObject* helmetModel = &mirror.itemStickers[kHeadSlot]->transform().GetChild(0)->gameObject();
  mirror.OnInventoryChanged("0,-1,x,");
  EXPECT_EQ(&mirror.itemStickers[kHeadSlot]->transform().GetChild(0)->gameObject(), helmetModel) << "kept, not rebuilt";
  // An explicit -1 clears a slot, whereas a slot beyond the end of the text keeps its model.
  EXPECT_TRUE(mirror.itemStickers[kBodySlot]->IsEmpty());
  EXPECT_EQ(ModelOn(*mirror.itemStickers[kHandSlot]), "RifleModel") << "not named: untouched";
  // The text is kept exactly as received, including the field that is not a number.
  EXPECT_EQ(mirror.StickerTextData.Get(), "0,-1,x,");
  // Its own list never puts models on: the text alone does.
  const Collector cap = mirror.AddItemByItemData(Def(kCap), 1, -1, -1);
  mirror.EquipItemByCollector(cap);
  // Equipping the cap would have replaced the helmet on a character driven here, as both belong on
  // the head.
  EXPECT_EQ(ModelOn(*mirror.itemStickers[kHeadSlot]), "HelmetModel");
}

}  // namespace
}  // namespace corvel::test
