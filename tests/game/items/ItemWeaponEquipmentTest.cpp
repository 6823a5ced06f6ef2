// The gun model onlookers see: a shot replayed with its flash and, for one ray, a tracer along
// the direction the shot's seed spreads it to, the same on every peer.

#include "ItemWorld.h"

#include "game/items/ItemWeaponEquipment.h"

namespace corvel::test {
namespace {

// Fires four times and compares the directions of the tracers left behind. Seed 7 twice must give
// the same ray and seed 8 another one, while a shot of eight rays must leave no tracer at all.
TEST(ItemWeaponEquipmentTest, TracersFollowTheSeedAndMultiRayShotsShowNone) {
  ItemSession s;
  s.net.assets["templates/test/tracer.json"] = R"({"name": "Tracer", "components": []})";
  s.net.assets["templates/test/flash.json"] = R"({"name": "Flash", "components": []})";
  s.net.assets["templates/test/gun_model.json"] = R"({"name": "GunModel", "components": [{"type": "ItemWeaponEquipment",
    "itemType": 7, "MuzzleFX": {"template": "templates/test/flash.json"},
    "ProjectileFX": {"template": "templates/test/tracer.json"}}]})";
  s.Start(0);
  World& w = *s.net.Host().world;
  World::Scope scope(w);
  GameObject* model = w.Instantiate(*w.LoadTemplate("templates/test/gun_model.json"), {}, Quaternion::Identity());
  auto* gun = model->GetComponent<ItemWeaponEquipment>();
  s.net.Frames(1);
  auto tracers = [&] {
    std::vector<Vector3> out;
    for (Transform* t : w.FindObjectsOfType<Transform>())
      if (t->gameObject().Name().starts_with("Tracer")) out.push_back(t->Forward());
    return out;
  };
  // Tracers of the previous shot are destroyed and a frame is run before firing, so the result
  // holds only what this shot made. Without that, the second call would return the old tracer too.
  auto fire = [&](uint8_t num, uint8_t seed) {
    for (Transform* t : w.FindObjectsOfType<Transform>())
      if (t->gameObject().Name().starts_with("Tracer")) w.Destroy(&t->gameObject());
    s.net.Frames(1);
    gun->Action({0, 0, 1}, num, 40, seed);
    return tracers();
  };
  const std::vector<Vector3> first = fire(1, 7);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0], Vector3(0, 0, 1)) << "spread away from the aim";
  EXPECT_EQ(fire(1, 7), first) << "the same seed, the same ray";
  EXPECT_NE(fire(1, 8), first);
  EXPECT_TRUE(fire(8, 7).empty());
  // The four calls to fire leave one flash each, so the shot of eight rays flashes even though it
  // shows no tracer. The count also relies on fire clearing tracers and not flashes.
  EXPECT_EQ(model->transform().ChildCount(), 4) << "a flash on the model for each shot";
}

}  // namespace
}  // namespace corvel::test
