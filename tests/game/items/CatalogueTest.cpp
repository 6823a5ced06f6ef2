// The shipped item catalogue: every registry entry loads without a warning, is complete in both
// languages, has its icon, and is wired the way its kind needs (guns to registered ammunition,
// wearables to their slot, held things to a hand model, thrown and placed things to networked
// objects); the Survivor carries a slot of every kind and starts with registered items.

#include <filesystem>
#include <set>

#include "game/core/CoreFixture.h"

#include "engine/net/NetworkIdentity.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/items/ApplyFood.h"
#include "game/items/CharacterInventory.h"
#include "game/items/FPSItemPlacing.h"
#include "game/items/FPSItemThrow.h"
#include "game/items/FPSItemUsing.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/ItemData.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemSticker.h"
#include "game/items/LinkActive.h"
#include "game/items/ObjectPlacing.h"

namespace corvel::test {
namespace {

class CatalogueTest : public CoreFixture {
protected:
  // The constructor body runs before a test or Registry() can load a template, so the asset source
  // is already chosen by the first load.
  CatalogueTest() { UseSourceAssets(); }

  // A live copy of the shipped managers: the registry has woken and numbered its list.
  ItemManager& Registry() {
    // EXPECT_NE is used here and below because a fatal ASSERT_NE returns without a value, which
    // does not compile in a function that returns a reference.
    GameObject* prototype = world.LoadTemplate("templates/Managers.json");
    EXPECT_NE(prototype, nullptr);
    managers = world.Instantiate(*prototype);
    // The tests read ItemIndex and ItemID, which are compared with list positions, so a frame has
    // to pass before the registry is handed out.
    Frames(1);
    ItemManager* registry = managers->GetComponent<ItemManager>();
    EXPECT_NE(registry, nullptr);
    return *registry;
  }

  // The path is taken relative to the asset root; std::filesystem's operator/ would drop the root
  // if path were absolute. A directory or a missing file gives false, and an empty path is refused
  // before the disk is asked.
  static bool IconExists(const std::string& path) {
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(CORVEL_SOURCE_ASSETS) / path);
  }

  GameObject* managers = nullptr;
};

// One pass over the list checks each entry by itself and collects its key and name in two sets,
// which then show whether entries clash with each other.
TEST_F(CatalogueTest, EveryEntryLoadsCompleteWithItsIconAndAKeyOfItsOwn) {
  ItemManager& registry = Registry();
  // With an empty list the loop would check nothing and the test would still pass.
  ASSERT_FALSE(registry.ItemsList.empty());
  std::set<std::string> keys, names;
  for (size_t i = 0; i < registry.ItemsList.size(); ++i) {
    SCOPED_TRACE(i);
    ItemData* item = registry.ItemsList[i].Get();
    // Fatal, since the following lines dereference item; the entries after a missing one are then
    // not checked.
    ASSERT_NE(item, nullptr) << "entry " << i << " did not load";
    SCOPED_TRACE(item->gameObject().TemplatePath());
    EXPECT_FALSE(item->ItemName.empty());
    EXPECT_FALSE(item->ItemNamech.empty());
    EXPECT_FALSE(item->Description.empty());
    EXPECT_FALSE(item->Descriptionch.empty());
    // Neither name being empty is not enough: an entry with the same text in both languages fails
    // here.
    EXPECT_NE(item->ItemName, item->ItemNamech);
    EXPECT_GT(item->Price, 0);
    EXPECT_TRUE(IconExists(item->ImageSprite)) << item->ImageSprite;
    EXPECT_EQ(item->gameObject().Tag(), "Item") << "the interaction ray and the ground list look for the tag";
    EXPECT_NE(item->GetComponent<net::NetworkIdentity>(), nullptr) << "drops are spawned on the network";
    EXPECT_NE(item->gameObject().GetComponent<Collider>(), nullptr) << "the interaction ray needs something to hit";
    EXPECT_EQ(item->ItemIndex, static_cast<int>(i));
    // Keys follow the position counted from zero, so the third entry must have ItemIndex 2 and
    // ItemID "CV2". Moving an entry in the list therefore changes its key.
    EXPECT_EQ(item->ItemID, "CV" + std::to_string(i));
    // The inventory text separates fields with commas and columns with bars, as in
    // "CV2,CV4,|1,9,|3,-1,|0,2,"; a key containing either would be split in two when read back.
    EXPECT_EQ(item->ItemID.find_first_of(",|"), std::string::npos);
    keys.insert(item->ItemID);
    // insert() returns false in second when the name is already in the set, so the later of two
    // equal names is the one reported.
    EXPECT_TRUE(names.insert(item->ItemName).second) << "lookups by name find the first: " << item->ItemName;
    EXPECT_EQ(registry.GetIndexByID(item->ItemID), static_cast<int>(i));
  }
  // A set drops duplicates, so two entries sharing a key would leave it one smaller than the list.
  EXPECT_EQ(keys.size(), registry.ItemsList.size());
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0) << "a misspelt field or a missing template is reported while loading";
}

// What an item is gets decided by the components on its first-person object. The blocks below are
// separate ifs, so an object with two of these components must satisfy both sets of checks. The
// ammunition set and the multiPellet flag are filled along the way and judged only after the whole
// list has been seen.
TEST_F(CatalogueTest, EachKindIsWiredTheWayItsUseNeeds) {
  ItemManager& registry = Registry();
  // Compared by address, so a gun must refer to the same object that the registry lists, not to an
  // equal copy.
  std::set<const ItemData*> ammunition;  // named by some gun
  bool multiPellet = false;
  for (const Ref<ItemData>& ref : registry.ItemsList) {
    ASSERT_TRUE(ref);
    const ItemData& item = *ref;
    SCOPED_TRACE(item.ItemName);
    const ItemEquipment* equip = item.ItemEquip.Get();
    const FPSItemEquipment* held = item.ItemFPS.Get();
    if (held) {
      // Fatal because the gun checks below read equip->itemType without testing the pointer again.
      ASSERT_NE(equip, nullptr) << "a held item shows a model in the third-person hand";
    }
    // Stays null for an item without a first-person object, which makes the four component lookups
    // below skip their blocks.
    const GameObject* heldObject = held ? &held->gameObject() : nullptr;
    if (const auto* gun = heldObject ? heldObject->GetComponent<FPSWeaponEquipment>() : nullptr) {
      // InfinityAmmo tells the two kinds of weapon apart: without it the gun needs ammunition, a
      // magazine and a muzzle; with it the item must belong in the melee slot.
      if (!gun->InfinityAmmo) {
        ASSERT_TRUE(gun->ItemUsed) << "a gun names its ammunition";
        // Passes only when CloneItemData hands back the very pointer it was given.
        EXPECT_EQ(registry.CloneItemData(gun->ItemUsed.Get()), gun->ItemUsed.Get()) << "the ammunition is registered";
        EXPECT_TRUE(gun->ItemUsed->Stack);
        ammunition.insert(gun->ItemUsed.Get());
        EXPECT_TRUE(equip->itemType == EquipType::PrimaryGun || equip->itemType == EquipType::SecondaryGun);
        // An inventory entry carries the magazine count of its gun, so two guns must not share one
        // entry, while their ammunition must stack.
        EXPECT_FALSE(item.Stack);
        EXPECT_GT(gun->AmmoMax, 0);
        // A full magazine, with Ammo equal to AmmoMax, is allowed.
        EXPECT_LE(gun->Ammo, gun->AmmoMax);
        EXPECT_TRUE(gun->MuzzlePoint);
        multiPellet = multiPellet || gun->BulletNum > 1;
      } else {
        EXPECT_EQ(equip->itemType, EquipType::MeleeWeapon);
      }
      // Outside the branch on purpose: damage and reach are required of melee weapons as well as
      // guns.
      EXPECT_GT(gun->Damage, 0);
      EXPECT_GT(gun->Distance, 0);
    }
    if (const auto* thrower = heldObject ? heldObject->GetComponent<FPSItemThrow>() : nullptr) {
      ASSERT_TRUE(thrower->Item);
      EXPECT_NE(thrower->Item->GetComponent<net::NetworkIdentity>(), nullptr) << "thrown objects are spawned on the network";
      EXPECT_NE(thrower->Item->GetComponent<Rigidbody>(), nullptr);
      // An address comparison again: ItemUsed has to point back to this same registry entry.
      EXPECT_EQ(thrower->ItemUsed.Get(), &item) << "a throw uses up the item itself";
      EXPECT_TRUE(item.Stack);
      EXPECT_FALSE(item.SavePreviousUse);
    }
    if (const auto* user = heldObject ? heldObject->GetComponent<FPSItemUsing>() : nullptr) {
      ASSERT_TRUE(user->Item);
      EXPECT_EQ(user->ItemUsed.Get(), &item);
      EXPECT_TRUE(item.Stack);
      EXPECT_FALSE(item.SavePreviousUse) << "the hands go back to what was held before";
      if (const auto* food = user->Item->GetComponent<ApplyFood>()) {
        // One effect is enough: values of 0, 20, 0 and 0 add up to 20 and pass, while four zeros
        // fail.
        EXPECT_GT(food->HealthPlus + food->DrinkPlus + food->FoodPlus + food->WaterPlus, 0);
      }
      EXPECT_EQ(user->Item->GetComponent<net::NetworkIdentity>(), nullptr) << "effects are local objects";
    }
    if (const auto* placer = heldObject ? heldObject->GetComponent<FPSItemPlacing>() : nullptr) {
      ASSERT_TRUE(placer->Item);
      EXPECT_NE(placer->Item->GetComponent<net::NetworkIdentity>(), nullptr);
      EXPECT_NE(placer->Item->GetComponent<ObjectPlacing>(), nullptr);
      EXPECT_TRUE(placer->ItemIndicator);
      EXPECT_EQ(placer->ItemUsed.Get(), &item);
    }
    // Ammunition and link items may have no equipment part, so they skip the slot checks.
    if (equip) {
      switch (equip->itemType) {
        case EquipType::Head:
        case EquipType::Armor:
        case EquipType::BackPack:
        case EquipType::Foot:
          EXPECT_TRUE(item.UniqueItem);
          EXPECT_TRUE(equip->AutoEquip);
          EXPECT_FALSE(item.Stack);
          EXPECT_EQ(held, nullptr);
          // The accepted range includes 0 and excludes 1.
          EXPECT_GE(equip->Armor, 0.0f);
          EXPECT_LT(equip->Armor, 1.0f);
          break;
        default:
          EXPECT_NE(held, nullptr) << "only wearables are equipped without being held";
      }
    }
  }
  EXPECT_TRUE(multiPellet) << "the shotgun fires several pellets";
  // A link item is taken for the page it opens.
  for (const Ref<ItemData>& ref : registry.ItemsList)
    if (!ref->ItemFPS && !ref->ItemEquip && !dynamic_cast<const LinkActive*>(ref.Get())) {
      // This needs a second loop, because ammunition may stand in the list before the gun that
      // names it. What is left here can be neither held nor worn and opens no page, so some gun
      // must use it.
      EXPECT_TRUE(ammunition.count(ref.Get())) << ref->ItemName << " is carried for nothing";
    }
}

TEST_F(CatalogueTest, TheSurvivorHasASlotOfEveryKindAndStartsWithRegisteredItems) {
  ItemManager& registry = Registry();
  // The template is inspected as loaded and never instantiated, so these are the shipped values,
  // before any starting item is handed out.
  GameObject* survivor = world.LoadTemplate("templates/characters/Survivor.json");
  ASSERT_NE(survivor, nullptr);
  const auto* inventory = survivor->GetComponent<CharacterInventory>();
  ASSERT_NE(inventory, nullptr);
  EXPECT_TRUE(inventory->DefaultHand);
  EXPECT_TRUE(inventory->Limited);
  EXPECT_TRUE(inventory->EquipStarter);
  ASSERT_FALSE(inventory->StarterItems.empty());
  for (const auto& package : inventory->StarterItems) {
    ASSERT_TRUE(package.item);
    // Index 0 is a valid entry, so only a negative result counts as not registered.
    EXPECT_GE(registry.GetItemIndexByItemData(package.item.Get()), 0) << package.item->ItemName;
    EXPECT_GE(package.Num, 1);
  }
  std::set<EquipType> kinds;
  std::set<std::string> tags;
  for (const ItemSticker* sticker : survivor->GetComponentsInChildren<ItemSticker>(true)) {
    // Several slots may share a kind, so repeats are simply absorbed here, unlike the tags below.
    kinds.insert(sticker->equipType);
    EXPECT_TRUE(tags.insert(sticker->Tag).second) << "tags address one slot each: " << sticker->Tag;
  }
  for (EquipType kind : {EquipType::PrimaryUse, EquipType::Head, EquipType::Armor, EquipType::BackPack, EquipType::Foot,
                         EquipType::FPSItemView, EquipType::PrimaryGun, EquipType::SecondaryGun, EquipType::MeleeWeapon,
                         EquipType::Grenade})
    EXPECT_TRUE(kinds.count(kind)) << "no slot of kind " << static_cast<int>(kind);
  const ItemSticker* fps = nullptr;
  // There is no break, so with more than one such slot the last one found is the one whose parent
  // is checked.
  for (const ItemSticker* sticker : survivor->GetComponentsInChildren<ItemSticker>(true))
    if (sticker->equipType == EquipType::FPSItemView) fps = sticker;
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->transform().Parent()->gameObject().Name(), "ItemView") << "the first-person holder sways with the view";
}

}  // namespace
}  // namespace corvel::test
