// The world objects on their own: the unique id's form and its wrap, the wrapper that makes a
// placed object, triggers that keep their user while it stays near, doors with keys and a
// cooldown and a leaf that swings, link items that open their page only through the program's
// opener, a box that goes once empty, and the test shop's rows.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/PreferenceStore.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Gui.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/items/CharacterInventory.h"
#include "game/items/DoorFrame.h"
#include "game/items/DoorOpener.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemShop.h"
#include "game/items/ItemStocker.h"
#include "game/items/LinkActive.h"
#include "game/items/ObjectPlacing.h"
#include "game/items/ObjectSpawn.h"
#include "game/items/ObjectTrigger.h"
#include "game/match/PlayerManager.h"
#include "support/WorldFixture.h"

namespace corvel::test {
namespace {

// gtest builds a new fixture for each test, so every test starts with its own empty world. Tests
// place objects by hand, run frames so that components wake and update, then read the results back
// through the world. What is set outside the world, such as the link opener, has to be undone by
// the test itself.
class WorldObjectsTest : public WorldFixture {
protected:
  // Templates name their components by type string, so the game's types must be registered before
  // a template such as the one with ObjectPlacing can be built.
  WorldObjectsTest() { RegisterGameComponents(world.Registry()); }
  GameObject* At(const char* name, const Vector3& at) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPosition(at);
    return go;
  }
};

// The first number is the Unix time less eight hours, the second the running time in microseconds
// modulo 2^31, the third the random number, all in hex. An hour is 3,600,000,000 microseconds;
// less 2,147,483,648 that leaves 1,452,516,352, which is 5693A400.
TEST(UniqueIdTest, ThreeUpperCaseHexNumbersTheRunningTimeWrappingWithin32Bits) {
  // Added to each input so that the eight hours taken off by the formatter leave the small number
  // seen in the expected id, as kEight + 1 gives 1.
  constexpr int64_t kEight = 8 * 3600;
  struct Case {
    const char* name;
    int64_t unixSeconds;
    double running;
    int random;
    const char* id;
  } cases[] = {
      {"the example's shape", kEight + 0x5F3A1C20, 3.0, 0x1A2B3C4D, "5F3A1C20-2DC6C0-1A2B3C4D"},
      {"no leading zeros, zero as 0", kEight + 0xA, 0, 0, "A-0-0"},
      {"microseconds exactly", kEight + 1, 0.000123, 999999999, "1-7B-3B9AC9FF"},
      {"just under the wrap", kEight + 1, 2147.483647, 1, "1-7FFFFFFF-1"},
      {"the wrap starts again from zero", kEight + 1, 2147.483648, 1, "1-0-1"},
      {"an hour in", kEight + 1, 3600.0, 1, "1-5693A400-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatUniqueID(c.unixSeconds, c.running, c.random), c.id);
  }
}

TEST_F(WorldObjectsTest, NewIdsInOneFrameHaveTheFormAndDifferFromEachOther) {
  Frames(3);
  // Each part is either a lone 0 or starts with a nonzero digit, so padding and lower case both
  // fail.
  const std::regex form("^([1-9A-F][0-9A-F]*|0)-([1-9A-F][0-9A-F]*|0)-([1-9A-F][0-9A-F]*|0)$");
  std::set<std::string> seen;
  // No frame passes inside the loop, so the running time is the same in all these ids and the
  // random part has to tell them apart.
  for (int i = 0; i < 1000; ++i) {
    const std::string id = NewUniqueID(world);
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
  // The running time of this frame: 3 frames of 1/60 s, in microseconds.
  EXPECT_NE(NewUniqueID(world).find("-C350-"), std::string::npos);
  const int64_t now = ReadUniqueIDClock().unixSeconds;
  // Two separate ids are made here, one to cut and one to find the dash in. That works because
  // both start with the same count of digits for the seconds.
  const std::string first = NewUniqueID(world).substr(0, NewUniqueID(world).find('-'));
  // The clock is real time and was read before the id was made, so a few seconds of difference are
  // allowed.
  EXPECT_NEAR(static_cast<double>(std::stoll(first, nullptr, 16)), static_cast<double>(now - 8 * 3600), 5);
}

TEST_F(WorldObjectsTest, AWrapperMakesItsObjectWhereItStandsHandsItItsKeysAndGoes) {
  assets["templates/placed.json"] = R"({"name": "Placed", "components": [{"type": "ObjectPlacing"}]})";
  GameObject* wrapper = At("Wrapper", {1, 2, 3});
  wrapper->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  auto* spawn = wrapper->AddComponent<ObjectSpawn>();
  spawn->Item = world.LoadTemplate("templates/placed.json");
  spawn->ItemID = "CV7";
  spawn->GenItemUID();
  // Copied now because the wrapper is destroyed during the frames below, and its fields go with
  // it.
  const std::string uid = spawn->ItemUID;
  EXPECT_EQ(std::count(uid.begin(), uid.end(), '-'), 2) << uid;
  // A wrapper with no Item set has nothing to make, yet it must remove itself as well.
  GameObject* empty = At("EmptyWrapper", {});
  empty->AddComponent<ObjectSpawn>();
  Frames(2);

  const auto placed = world.FindObjectsOfType<ObjectPlacing>();
  // Exactly one: the full wrapper made its object once over two frames, and the empty one added
  // none.
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->ItemID.Get(), "CV7");
  EXPECT_EQ(placed[0]->ItemUID.Get(), uid);
  EXPECT_LT((placed[0]->transform().Position() - Vector3(1, 2, 3)).Magnitude(), 1e-5f);
  EXPECT_NEAR(placed[0]->transform().EulerAngles().y, 90, 1e-3);
  EXPECT_EQ(world.FindObjectsOfType<ObjectSpawn>().size(), 0u) << "both wrappers went";
}

// Pickup makes the sender the trigger's user, and each frame checks the distance from the lever to
// the point ahead of the user. The limit lies between 1.9 and 2.1: at z = -2.9 the point is at
// -1.9 and the user is kept, at -3.1 it is at -2.1 and the user is let go.
TEST_F(WorldObjectsTest, ATriggerKeepsItsUserWhileItStaysWithinTheLimitAndLetsGoBeyond) {
  GameObject* lever = At("Lever", {0, 0, 0});
  auto* trigger = lever->AddComponent<ObjectTrigger>();
  trigger->Offset = {0, 0, 1};  // measured from a point a metre ahead of the user
  GameObject* user = At("User", {0, 0, 0.5f});
  lever->SendMessage("Pickup", user);
  struct Step {
    float z;
    // The last step is back in range, with the point 1 from the lever, but stays false: a user
    // once let go is not taken again without a new Pickup.
    bool kept;
  } steps[] = {{0.5f, true}, {-2.9f, true}, {-3.1f, false}, {0, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.z);
    user->transform().SetPosition({0, 0, s.z});
    Frames(1);
    EXPECT_EQ(trigger->characterTemp.Get() == user, s.kept);
  }
}

// The uses run on one door, so each row depends on those before it. The cooldown is longer than
// 0.3 s and at most 0.6 s. The wrong key at 0.7 s does not start it again, since the right key
// works only 0.3 s later.
TEST_F(WorldObjectsTest, ADoorTogglesWithItsKeyAtMostOncePerCooldown) {
  GameObject* go = At("Door", {});
  auto* animator = go->AddComponent<Animator>();
  AnimatorController controller;
  // The door mirrors its state into this animator parameter, so the controller has to declare it
  // under the same name.
  controller.parameters.push_back({"IsOpen", AnimatorParameterType::Bool});
  animator->SetController(controller);
  auto* door = go->AddComponent<DoorFrame>();
  door->DoorKey = "red";
  // The handle is a child of the door because the opener looks for its DoorFrame among its
  // parents.
  GameObject* handle = world.CreateGameObject("Handle", &go->transform());
  auto* opener = handle->AddComponent<DoorOpener>();
  Frames(1);
  ASSERT_EQ(opener->Door.Get(), door) << "found in the parents";

  struct Use {
    const char* what;
    float afterSeconds;
    const char* key;
    bool open;
  } uses[] = {
      {"the right key", 0, "red", true},
      {"within the cooldown", 0.3f, "red", true},
      {"the wrong key", 0.4f, "blue", true},
      {"after the cooldown", 0.3f, "red", false},
      {"the opener, with the door's own key", 0.6f, nullptr, true},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.what);
    // Seconds become whole frames at 60 a second, rounded to nearest: 0.3 s gives 18 frames and
    // 0.4 s gives 24.
    Frames(static_cast<int>(u.afterSeconds * 60 + 0.5f));
    // A null key marks the row that goes through the handle's opener instead of calling the door
    // directly.
    if (u.key) door->AccessDoor(u.key);
    else handle->SendMessage("Pickup", go);
    EXPECT_EQ(door->IsOpen.Get(), u.open);
    EXPECT_EQ(animator->GetBool("IsOpen"), u.open);
  }
}

TEST_F(WorldObjectsTest, ALinkItemOpensItsPageOnlyThroughTheProgramsOpenerAndIsTaken) {
  GameObject* player = At("Player", {});
  player->AddComponent<CharacterInventory>();
  player->AddComponent<CharacterSystem>();
  // The kind in the registry, as the catalogue lists it.
  GameObject* kind = At("LinkKind", {});
  auto* definition = kind->AddComponent<LinkActive>();
  definition->Link = "https://example.org/corvel";
  auto* registry = At("Items", {})->AddComponent<ItemManager>();
  registry->ItemsList = {definition};
  // The kind serves only as the definition and the source of copies. Inactive, it also stays out
  // of the search for remaining link items at the end.
  kind->SetActive(false);
  Frames(1);
  Corvel::Get().itemManager = registry;
  // Copies the inactive kind and switches the copy on, so that it wakes as an item of its own in
  // front of the player.
  auto make = [&] {
    GameObject* go = world.Instantiate(*kind, {0, 0, 1}, Quaternion::Identity());
    go->SetActive(true);
    return go->GetComponent<LinkActive>();
  };
  // Taken while no opener is set: the address is logged and goes nowhere else.
  LinkActive* first = make();
  Frames(1);
  player->transform().SetPosition({0, 0, 0.5f});
  first->gameObject().SendMessage("Pickup", player);
  EXPECT_EQ(CountLogs("Open link https://example.org/corvel"), 1) << "logged, and nothing launched";

  std::vector<std::string> opened;
  LinkActive::SetOpener([&](const std::string& address) { opened.push_back(address); });
  LinkActive* second = make();
  Frames(1);
  second->gameObject().SendMessage("Pickup", player);
  // The opener is static and its lambda refers to the local list, so it must be cleared before the
  // test returns or it would outlive that list.
  LinkActive::SetOpener(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/corvel"});
  Frames(1);
  EXPECT_TRUE(world.FindObjectsOfType<LinkActive>().empty()) << "both were taken";
  // Both copies are counted under the definition they were made from, though they were separate
  // objects.
  EXPECT_EQ(player->GetComponent<CharacterInventory>()->GetItemNum(definition), 2);
}

TEST_F(WorldObjectsTest, AnEmptyingBoxGoesAfterItsDelayAndABoxNobodyPlacedIsNeverStored) {
  auto store = PreferenceStore::InMemory();
  // Set before the boxes exist, so that anything they stored on waking would land in this store
  // and show up in the check for its key.
  world.SetPreferences(store.get());
  auto box = [&](const char* name, bool destroyIfEmpty) {
    GameObject* go = At(name, {});
    go->AddComponent<CharacterInventory>();
    auto* stocker = go->AddComponent<ItemStocker>();
    stocker->DestroyIfEmpty = destroyIfEmpty;
    return stocker;
  };
  // A Ref turns false once its object is destroyed, so it can be tested after the box has gone,
  // where a plain pointer would dangle.
  Ref<ItemStocker> goes = box("Goes", true);
  Ref<ItemStocker> stays = box("Stays", false);
  // 30 frames are 0.5 s, and the 40 after them bring the total to about 1.17 s, past the delay.
  Frames(30);
  EXPECT_TRUE(goes) << "within its delay of a second";
  Frames(40);
  EXPECT_FALSE(goes);
  ASSERT_TRUE(stays);
  EXPECT_TRUE(stays->stockLoaded);
  EXPECT_FALSE(store->HasKey("mybox"));
  // The store is a local and the world belongs to the fixture, so the world must let go of it
  // before it is destroyed here.
  world.SetPreferences(nullptr);
}

// Each item gives three entries: a square with the first character of its name, the full name, and
// a Buy button. Rows are 80 apart, so the second row starts at index 3 and its button is index 5
// at y = 80.
TEST_F(WorldObjectsTest, TheTestShopShowsARowPerItemAndBuyingGivesOneToThePlayingCharacter) {
  GameObject* player = At("Player", {});
  auto* inventory = player->AddComponent<CharacterInventory>();
  auto* character = player->AddComponent<CharacterSystem>();
  auto* players = At("Players", {})->AddComponent<PlayerManager>();
  // Purchases go to the inventory of this character, so without it there would be no receiver.
  players->PlayingCharacter = character;
  GameObject* bread = At("Bread", {});
  auto* breadItem = bread->AddComponent<ItemData>();
  breadItem->ItemName = "Bread";
  breadItem->ItemID = "bread";
  GameObject* water = At("Water", {});
  auto* waterItem = water->AddComponent<ItemData>();
  waterItem->ItemName = "水";
  waterItem->ItemID = "water";
  auto* shop = At("Shop", {})->AddComponent<ItemShop>();
  shop->Items = {breadItem, waterItem};
  auto* registry = At("Items", {})->AddComponent<ItemManager>();
  registry->ItemsList = {breadItem, waterItem};
  Frames(1);
  Corvel::Get().playerManager = players;
  Corvel::Get().itemManager = registry;

  Gui& gui = world.Service<Gui>();
  gui.BeginFrame(nullptr);
  // Called by hand between BeginFrame and EndFrame, so that the labels hold only what the shop
  // draws.
  shop->OnGUI();
  const std::vector<GuiLabel>& labels = gui.Labels();
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels[0].rect, (GuiRect{10, 0, 50, 50}));
  EXPECT_EQ(labels[1].text, "Bread");
  EXPECT_EQ(labels[1].rect, (GuiRect{80, 0, 200, 50}));
  EXPECT_EQ(labels[2].text, "Buy");
  EXPECT_TRUE(labels[2].button);
  EXPECT_EQ(labels[2].rect, (GuiRect{400, 0, 100, 50}));
  // The character takes three bytes in UTF-8, so cutting the name after one byte would leave
  // invalid text.
  EXPECT_EQ(labels[3].text, "水") << "a whole character, not a byte of it";
  EXPECT_EQ(labels[5].rect, (GuiRect{400, 80, 100, 50}));
  gui.EndFrame();

  shop->Buy(waterItem);
  shop->Buy(waterItem);
  EXPECT_EQ(inventory->GetItemNum(waterItem), 2);
  EXPECT_EQ(inventory->GetItemNum(breadItem), 0);
}

}  // namespace
}  // namespace corvel::test
