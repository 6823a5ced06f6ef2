// The entry list of an inventory: stacking, the slot limit, removing, the item data text, drops,
// starting items and emptying. The character is the server's own (NetID -1) on a host, so it is
// driven here and its commands run at once.

#include "ItemWorld.h"

#include "game/items/ItemEquipment.h"

namespace corvel::test {
namespace {

// Each test gets a fresh session with a hero on the host. SetUp keeps a World::Scope on the host's
// world as a member, so it lasts through the test body.
class CharacterInventoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    s.Start(0);
    hero = s.Spawn("templates/test/hero.json");
    scope = std::make_unique<World::Scope>(*s.net.Host().world);
    inv = hero->inventory.Get();
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use inv
    // unchecked.
    ASSERT_NE(inv, nullptr);
  }
  // Takes a catalogue index such as kAmmo and returns the definition from the host's own registry.
  ItemData* Def(int i) { return s.Def(s.net.Host(), i); }
  std::vector<ItemData*> WorldItems() {
    std::vector<ItemData*> out;
    for (ItemData* d : s.net.Host().world->FindObjectsOfType<ItemData>()) out.push_back(d);
    return out;
  }

  ItemSession s;
  CharacterSystem* hero = nullptr;
  CharacterInventory* inv = nullptr;
  // Declared after the session, so it is destroyed before it; the scope refers to a world that the
  // session owns.
  std::unique_ptr<World::Scope> scope;
};

TEST_F(CharacterInventoryTest, StackingTheSlotLimitAndKindsThatDoNotStack) {
  inv->Limited = true;
  inv->LimitedSlot = 30;
  // The arguments after the item are the count, the number tag (the rounds in a gun) and the
  // shortcut, with -1 standing for none.
  const Collector ammo = inv->AddItemByItemData(Def(kAmmo), 10, -1, -1);
  ASSERT_TRUE(ammo);
  // A kind that does not stack takes one unit per call, whatever the count.
  const Collector helmet = inv->AddItemByItemData(Def(kHelmet), 5, -1, -1);
  ASSERT_TRUE(helmet);
  // Five were asked for and one was stored.
  EXPECT_EQ(helmet->Num, 1);
  // A second helmet gets an entry of its own instead of raising the first one's count.
  EXPECT_NE(inv->AddItemByItemData(Def(kHelmet), 1, -1, -1), helmet);
  while (inv->OccupiedCount() < 30) ASSERT_TRUE(inv->AddItemByItemData(Def(kHelmet), 1, -1, -1));

  EXPECT_EQ(inv->AddItemByItemData(Def(kAmmo), 5, -1, -1), ammo) << "a present stack still grows";
  // 10 + 5 = 15 while 30 of 30 slots are taken: growing a stack needs no free slot.
  EXPECT_EQ(ammo->Num, 15);
  EXPECT_TRUE(inv->AddItemTest(Def(kAmmo), 1));
  // The cap has no entry to join, so it would need a thirty-first slot.
  EXPECT_FALSE(inv->AddItemTest(Def(kCap), 1));
  EXPECT_EQ(inv->AddItemByItemData(Def(kCap), 1, -1, -1), nullptr);
  EXPECT_TRUE(inv->AddItemByItemDataNoLimit(Def(kCap), 1, -1, -1)) << "loading a text knows no limit";
  // A count of zero is refused by the test and by the add alike, even for a stack that is present.
  EXPECT_FALSE(inv->AddItemTest(Def(kAmmo), 0));
  EXPECT_EQ(inv->AddItemByItemData(Def(kAmmo), 0, -1, -1), nullptr);
  EXPECT_EQ(inv->AddItemByItemData(nullptr, 1, -1, -1), nullptr);
}

TEST_F(CharacterInventoryTest, RemovingMoreThanIsThereEmptiesAndUnequipsTheEntry) {
  const Collector vest = inv->AddItemByItemData(Def(kVest), 1, -1, -1);
  inv->EquipItemByCollector(vest);
  ASSERT_EQ(vest->EquipIndex, kBodySlot);
  const Collector ammo = inv->AddItemByItemData(Def(kAmmo), 3, -1, -1);
  // Asking for 10 of 3 succeeds and takes the three that are there.
  EXPECT_TRUE(inv->RemoveItem(Def(kAmmo), 10));
  EXPECT_EQ(inv->GetItemNum(Def(kAmmo)), 0);
  // The test's own Collector keeps the entry readable after it has left the list.
  EXPECT_EQ(ammo->Num, 0);
  EXPECT_FALSE(inv->RemoveItem(Def(kAmmo), 1)) << "gone from the list";
  EXPECT_TRUE(inv->RemoveItemByCollector(vest, 10));
  // Both sides of the link must be cleared: the entry forgets its slot, and the slot below is
  // empty.
  EXPECT_EQ(vest->EquipIndex, -1);
  EXPECT_TRUE(inv->itemStickers[kBodySlot]->IsEmpty());
  EXPECT_TRUE(inv->Items.empty());
  inv->AddItemByItemData(Def(kAmmo), 3, -1, -1);
  EXPECT_FALSE(inv->RemoveItem(Def(kAmmo), 0));
  // One entry is listed, so index 5 is out of range and the call returns false.
  EXPECT_FALSE(inv->RemoveItemByCollectorIndex(5, 1));
  EXPECT_TRUE(inv->CheckItem(Def(kAmmo), 3));
  // CheckItem asks for at least the given number: 3 of 3 is enough, 4 is not.
  EXPECT_FALSE(inv->CheckItem(Def(kAmmo), 4));
}

TEST_F(CharacterInventoryTest, TheItemDataTextCarriesAFullInventoryAcross) {
  inv->AddItemByItemData(Def(kRifle), 1, 25, 0);
  inv->AddItemByItemData(Def(kAmmo), 90, -1, 1);
  inv->AddItemByItemData(Def(kHelmet), 1, -1, -1);
  inv->AddItemByItemData(Def(kHelmet), 1, -1, 2);
  inv->AddItemByItemData(Def(kMedkit), 3, -1, -1);
  const std::string text = inv->GetItemDataText();
  // Four columns end in bars, except the last: keys, counts, number tags and shortcuts. An entry
  // is read down the columns, so the second one is CV4, 90, -1, 1. The two helmets stay separate
  // as CV0 twice, in list order.
  EXPECT_EQ(text, "CV2,CV4,CV0,CV0,CV5,|1,90,1,1,3,|25,-1,-1,-1,-1,|0,1,-1,2,-1,");

  CharacterSystem* other = s.Spawn("templates/test/hero.json");
  // This vest must disappear, which shows that SetItemsFromText replaces the list instead of
  // adding to it.
  other->inventory->AddItemByItemData(Def(kVest), 1, -1, -1);
  other->inventory->SetItemsFromText(text);
  EXPECT_EQ(other->inventory->GetItemDataText(), text);
  for (const Collector& c : other->inventory->Items) EXPECT_TRUE(c->Active);

  // A key the registry does not know loses only its own entry, and says so.
  other->inventory->SetItemsFromText("CV2,CV77,CV4,|1,5,9,|3,-1,-1,|0,1,2,");
  // CV77 takes its 5, -1 and 1 with it from the other columns. If only the key were skipped, CV4
  // would be read with the count 5 instead of 9.
  EXPECT_EQ(other->inventory->GetItemDataText(), "CV2,CV4,|1,9,|3,-1,|0,2,");
  EXPECT_GE(s.net.Host().CountLogs("unknown item key 'CV77'", LogLevel::Warning), 1);
  other->inventory->SetItemsFromText("CV2,|1,|3,");
  EXPECT_EQ(other->inventory->Items.size(), 2u) << "three parts leave the list as it is";
  other->inventory->SetItemsFromText("||||");
  // Four bars give enough parts, all of them empty, so this is accepted as an empty list, unlike
  // the short text above.
  EXPECT_TRUE(other->inventory->Items.empty());
  EXPECT_EQ(other->inventory->GetItemDataText(), "|||");

  other->inventory->AddItemByItemData(Def(kAmmo), 1, -1, -1);
  other->inventory->AddItemFromText("CV4,CV3,|4,1,|-1,-1,");
  // AddItemFromText takes three columns without shortcuts and merges into what is there: 1 + 4 = 5
  // rounds, and the new CV3 gets shortcut -1.
  EXPECT_EQ(other->inventory->GetItemDataText(), "CV4,CV3,|5,1,|-1,-1,|-1,-1,");
}

TEST_F(CharacterInventoryTest, ADropLeavesWhatWasRemovedOnTheGround) {
  inv->AddItemByItemData(Def(kAmmo), 3, -1, -1);
  const Collector rifle = inv->AddItemByItemData(Def(kRifle), 1, 12, -1);
  // Ten are asked for but three are held, and the quantity on the ground must be 3, so a drop
  // cannot create items.
  inv->DropItem(Def(kAmmo), 10, -1);
  inv->DropItemByCollector(rifle, 1);
  inv->DropItemByCollector(rifle, 1);  // gone already: nothing more falls
  const auto items = WorldItems();
  // Fatal because the lines below index both items; they also expect them in the order they were
  // dropped.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->ItemID, "CV4");
  EXPECT_EQ(items[0]->Quantity.Get(), 3);
  EXPECT_EQ(items[1]->ItemID, "CV2");
  // The 12 rounds in the rifle travel with it as the number tag.
  EXPECT_EQ(items[1]->NumTag.Get(), 12);
  EXPECT_TRUE(inv->Items.empty());
  EXPECT_LT(Vector3::Distance(items[0]->transform().Position(), hero->transform().Position()), 0.01f);
}

TEST_F(CharacterInventoryTest, APickupThatDoesNotFitStaysWhereItLies) {
  inv->Limited = true;
  inv->LimitedSlot = 1;
  inv->AddItemByItemData(Def(kVest), 1, -1, -1);
  ItemData* helmet = s.Drop(kHelmet, {0, 0, 1}, 1);
  ItemData* ammo = s.Drop(kAmmo, {0, 0, 1}, 7);
  helmet->Pickup(&hero->gameObject());
  EXPECT_TRUE(helmet->IsAlive()) << "no room: the world item is not lost";
  // One more slot is opened and the helmet takes it. The ammunition is refused next, because there
  // is no stack of it to join and 2 of 2 slots are used.
  inv->LimitedSlot = 2;
  helmet->Pickup(&hero->gameObject());
  ammo->Pickup(&hero->gameObject());
  EXPECT_FALSE(helmet->IsAlive());
  EXPECT_TRUE(ammo->IsAlive());
  // The entry is counted only after two frames, while the world item is expected to be gone at
  // once.
  s.net.Frames(2);
  EXPECT_EQ(inv->GetItemNum(Def(kHelmet)), 1);
  EXPECT_EQ(inv->GetItemNum(Def(kAmmo)), 0);
}

TEST_F(CharacterInventoryTest, StartingItemsFillTheShortcutsFromZero) {
  CharacterSystem* starter = s.Spawn("templates/test/starter.json");
  CharacterInventory& start = *starter->inventory;
  ASSERT_EQ(start.Items.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(start.Items[size_t(k)]->Shortcut, k);
  EXPECT_EQ(start.Items[0]->Num, 60);
  EXPECT_TRUE(start.IsReady);
  // A wrong shortcut is planted first, so the check below can tell a rebuilt list from one left
  // alone.
  start.Items[0]->Shortcut = 7;
  start.SetupStarterItem();
  EXPECT_EQ(start.Items[0]->Shortcut, 0) << "a new life starts from the template again";
}

TEST_F(CharacterInventoryTest, RemoveAllItemUnequipsEveryEntryAndEmptiesEverySlot) {
  const std::vector<int> kinds{kHelmet, kVest, kRifle, kKnife, kAmmo};
  std::vector<Collector> entries;
  for (int k : kinds) entries.push_back(inv->AddItemByItemData(Def(k), 1, -1, -1));
  // Equipping is called for the ammunition too, so RemoveAllItem is tried with entries that differ
  // in kind.
  for (const Collector& c : entries) inv->EquipItemByCollector(c);
  // The rifle now has a model in the hand as well as in its holster, so clearing only the slot in
  // its EquipIndex would leave the hand occupied.
  inv->ToggleUseEquipped(entries[2]);
  ASSERT_FALSE(inv->itemStickers[kHandSlot]->IsEmpty());
  inv->RemoveAllItem();
  EXPECT_TRUE(inv->Items.empty());
  // The Collectors kept in entries outlive the emptied list, which lets their slot numbers be read
  // here.
  for (const Collector& c : entries) EXPECT_EQ(c->EquipIndex, -1);
  for (const Ref<ItemSticker>& sticker : inv->itemStickers) EXPECT_TRUE(sticker->IsEmpty()) << sticker->Tag;
}

}  // namespace
}  // namespace corvel::test
