// Where a held placeable would stand: on the first surface along the camera's ray, within reach,
// whose placing area accepts the item's keys; snapped onto the area when it (or the item) asks;
// nowhere otherwise, and then its preview hides.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/CharacterInventory.h"
#include "game/items/FPSItemPlacing.h"
#include "game/items/PlacingArea.h"
#include "support/WorldFixture.h"

namespace corvel::test {
namespace {

// Builds one local world with a floor, a player whose pointer casts the ray, and a held item that
// updates its preview each frame. Tests change the areas or the item, run a frame and read the
// result through Shown().
class PlacingTest : public WorldFixture {
protected:
  PlacingTest() {
    RegisterGameComponents(world.Registry());
    // One metre thick and centred at -0.5, so its top face lies at y 0.
    ground = Surface("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* player = world.CreateGameObject("Player");
    auto* inventory = player->AddComponent<CharacterInventory>();
    player->AddComponent<CharacterSystem>();
    // The eye 1.5 m up, looking down and ahead at 45 degrees: the ray meets the floor 1.5 m ahead.
    pointer = world.CreateGameObject("RayPointer", &player->transform());
    pointer->transform().SetPosition({0, 1.5f, 0});
    pointer->transform().SetRotation(Quaternion::LookRotation({0, -1, 1}));
    inventory->Pointer = &pointer->transform();
    preview = world.CreateGameObject("Preview");
    preview->SetActive(false);
    held = world.CreateGameObject("Held", &player->transform())->AddComponent<FPSItemPlacing>();
    held->ItemIndicator = preview;
    // Longer than the 2.12 m the ray travels to the floor, so the floor is within reach unless a
    // test lowers it.
    held->Ranged = 4;
  }
  PlacingArea* Surface(const std::string& name, const Vector3& at, const Vector3& size) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPosition(at);
    go->AddComponent<BoxCollider>()->size = size;
    return go->AddComponent<PlacingArea>();
  }
  // Null both when no preview object was made yet and when it exists but is hidden, so tests need
  // not tell the two apart.
  GameObject* Shown() {
    GameObject* shown = held->preplacingObject.Get();
    return shown && shown->ActiveSelf() ? shown : nullptr;
  }

  PlacingArea* ground = nullptr;
  GameObject* pointer = nullptr;
  GameObject* preview = nullptr;
  FPSItemPlacing* held = nullptr;
};

TEST_F(PlacingTest, ThePreviewStandsWhereTheRayMeetsAnAcceptingAreaWithinReach) {
  Frames(2);
  ASSERT_NE(Shown(), nullptr);
  const Vector3 at = Shown()->transform().Position();
  EXPECT_NEAR(at.y, 0, 1e-3);
  EXPECT_NEAR(at.z, 1.5f, 1e-2);
  EXPECT_NEAR(Vector3::Angle(Shown()->transform().Up(), Vector3::Up()), 0, 0.5f) << "upright on the floor";

  held->Ranged = 2;  // the floor lies 2.12 m along the ray
  Frames(1);
  EXPECT_EQ(Shown(), nullptr) << "out of reach";
}

TEST_F(PlacingTest, AreasAcceptOnlyTheKeysTheyShareAndSnapWhenAsked) {
  ground->KeyPair = {"wall"};
  Frames(2);
  EXPECT_EQ(Shown(), nullptr) << "an area for walls does not take an item without that key";
  // Only "wall" is shared with the floor; "crate" comes into play with the pad below.
  held->KeyPair = {"crate", "wall"};
  Frames(1);
  EXPECT_NE(Shown(), nullptr) << "one shared key is enough";

  // The pad lies on the floor with its top at y 0.1, so the ray meets it at z 1.4, before it would
  // reach the floor at 1.5.
  PlacingArea* pad = Surface("Pad", {0.3f, 0.05f, 1.5f}, {1, 0.1f, 1});
  pad->KeyPair = {"crate"};
  pad->Snap = true;
  Frames(1);
  ASSERT_NE(Shown(), nullptr);
  // Without snapping the preview would stand at the hit point, x 0 and z 1.4. The pad's centre is
  // at x 0.3 and z 1.5, so equality proves the snap.
  EXPECT_EQ(Shown()->transform().Position(), pad->transform().Position()) << "snapped onto the pad";
  EXPECT_EQ(held->objectToSnap.Get(), &pad->gameObject());
}

TEST_F(PlacingTest, KeyPairsMatchOnAnySharedElementAndEmptyListsOnlyEachOther) {
  struct Case {
    std::vector<std::string> area, item;
    bool accepted;
  };
  for (const Case& c : std::vector<Case>{{{""}, {""}, true},
                                         {{}, {}, true},
                                         {{"a"}, {}, false},
                                         {{}, {"a"}, false},
                                         {{"a", "b"}, {"c", "b"}, true},
                                         {{"a"}, {"A"}, false}}) {
    ground->KeyPair = c.area;
    // Asks the area directly, so no frame or ray is involved. One common element is enough
    // wherever it stands in the lists, letter case matters, and a list with keys never matches an
    // empty one.
    EXPECT_EQ(ground->KeyPairChecker(c.item), c.accepted) << c.area.size() << " / " << c.item.size();
  }
}

}  // namespace
}  // namespace corvel::test
