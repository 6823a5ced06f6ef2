// The held gun on the peer that drives it: the rate of fire, the magazine and reserve through
// reload cycles paced by the reload animation's event, the shot handed to the character with its
// seed, and the magazine carried by the inventory entry.

#include "ItemWorld.h"

#include <set>

#include "game/characters/FPSController.h"
#include "game/items/FPSWeaponEquipment.h"

namespace corvel::test {
namespace {

// The test rifle with a reload animation whose event ends each cycle 0.5 s in.
constexpr const char* kAnimatedRifle = R"({"name": "RifleFPS", "components": [
  {"type": "FPSWeaponEquipment", "AmmoMax": 30, "UsingType": 3, "Spread": 30, "Damage": 25, "Distance": 250,
   "ItemUsed": {"template": "templates/test/ammo.json"}},
  {"type": "Animator", "parameters": [{"name": "shoot", "type": "Trigger"}, {"name": "reloading", "type": "Trigger"},
     {"name": "shoot_type", "type": "Int"}],
   "layers": [{"name": "Base", "defaultState": "Idle", "states": [
     {"name": "Idle", "clip": {"name": "idle", "length": 2, "loop": true}},
     {"name": "Reload", "clip": {"name": "reload", "length": 0.55, "events": [{"time": 0.5, "handler": "ReloadComplete"}]},
      "transitions": [{"to": "Idle", "exitTime": 1}]}],
     "anyState": [{"to": "Reload", "canTransitionToSelf": true, "conditions": [{"parameter": "reloading"}]}]}]}]})";

// A blade: endless, a swing every 0.55 s whose blow lands at the swing animation's event, 0.2 s in.
constexpr const char* kBlade = R"({"name": "KnifeFPS", "components": [
  {"type": "FPSWeaponEquipment", "InfinityAmmo": true, "ClipSize": 1, "Ammo": 1, "AmmoMax": 1, "UsingType": 1,
   "OnAnimationEvent": true, "Spread": 0, "Damage": 35, "FireRate": 0.55, "Distance": 1.8},
  {"type": "Animator", "parameters": [{"name": "shoot", "type": "Trigger"}, {"name": "reloading", "type": "Trigger"},
     {"name": "shoot_type", "type": "Int"}],
   "layers": [{"name": "Base", "defaultState": "Idle", "states": [
     {"name": "Idle", "clip": {"name": "idle", "length": 2, "loop": true}},
     {"name": "Swing", "clip": {"name": "swing", "length": 0.5, "events": [{"time": 0.2, "handler": "OnAction"}]},
      "transitions": [{"to": "Idle", "exitTime": 1}]}],
     "anyState": [{"to": "Swing", "canTransitionToSelf": true, "conditions": [{"parameter": "shoot"}]}]}]}]})";

// Runs on a host without clients, where the hero is driven locally. Hold puts a weapon into its
// hands, HoldTrigger works it frame by frame, and the Marksman records the shots it is handed,
// which the tests then read.
class FPSWeaponEquipmentTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The animated templates have to be in place before the session starts and the items are used,
    // because the reload and the blow wait for events in these animations.
    s.net.assets["templates/test/fps_rifle.json"] = kAnimatedRifle;
    s.net.assets["templates/test/fps_knife.json"] = kBlade;
    s.Start(0);
    hero = static_cast<Marksman*>(s.Spawn("templates/test/marksman.json"));
    // The scope stays open for the whole test, so the test bodies can touch the host's objects
    // without opening one of their own.
    scope = std::make_unique<World::Scope>(*s.net.Host().world);
    inv = hero->inventory.Get();
    // The shot test compares each shot's origin and direction with this same transform.
    inv->Pointer = &hero->transform();
  }
  // Takes a rifle with `rounds` in its entry into the hands, with `reserve` rounds in the bag.
  FPSWeaponEquipment& Hold(int rounds, int reserve, int kind = kRifle) {
    // The rounds go into the entry's tag, from which the weapon fills its magazine: 12 here gives
    // an Ammo of 12. With -1, as for the knife, the weapon keeps the Ammo of its template.
    rifle = inv->AddItemByItemData(s.Def(s.net.Host(), kind), 1, rounds, -1);
    if (reserve > 0) inv->AddItemByItemData(s.Def(s.net.Host(), kAmmo), reserve, -1, -1);
    // The entry is equipped first and only then toggled into the hands, which is what creates the
    // first-person weapon fetched below.
    inv->EquipItemByCollector(rifle);
    inv->ToggleUseEquipped(rifle);
    auto* weapon = dynamic_cast<FPSWeaponEquipment*>(inv->FPSEquipment.Get());
    EXPECT_NE(weapon, nullptr);
    // Gives the new weapon time to start up. A weapon with an empty magazine and some reserve
    // already begins its reload in these frames.
    s.net.Frames(10);
    return *weapon;
  }
  // Counts only the loose ammunition in the bag, not the rounds in the magazine.
  int Reserve() { return inv->GetItemNum(s.Def(s.net.Host(), kAmmo)); }
  // Holds the trigger for `frames` frames, then lets go.
  void HoldTrigger(FPSWeaponEquipment& w, int frames) {
    for (int i = 0; i < frames; ++i) {
      // Holding means calling Trigger once per frame. The release at the end is what lets a
      // semi-automatic weapon fire again on the next press.
      w.Trigger();
      s.net.Frames(1);
    }
    w.OnTriggerRelease();
  }

  ItemSession s;
  Marksman* hero = nullptr;
  CharacterInventory* inv = nullptr;
  Collector rifle;
  // Declared last so that it is destroyed first, while the session and its world still exist.
  std::unique_ptr<World::Scope> scope;
};

TEST_F(FPSWeaponEquipmentTest, TheTriggerFiresAtTheWeaponsRateOrOncePerPress) {
  // The automatic case allows a range, since the way frames fall against the firing interval can
  // shift the count by one. The semi-automatic cases are exact.
  struct Case {
    const char* name;
    bool holdFire;
    int presses;
    size_t lo, hi;
  } cases[] = {
      {"automatic, held one second", true, 1, 9, 11},
      {"semi-automatic, held one second", false, 1, 1, 1},
      {"semi-automatic, three presses", false, 3, 3, 3},
  };
  FPSWeaponEquipment& w = Hold(30, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.HoldFire = c.holdFire;
    // Refilled for each case, so none of them runs dry and the ammunition check can start from 30.
    w.Ammo = 30;
    hero->shots.clear();
    for (int p = 0; p < c.presses; ++p) {
      // Three presses last 20 frames each, long enough for an automatic weapon to fire more than
      // once, so exactly three shots prove that holding adds none.
      HoldTrigger(w, 60 / c.presses);
      // The pause lets the firing interval pass, so the next press or case is not held back by the
      // last shot.
      s.net.Frames(10);
    }
    EXPECT_GE(hero->shots.size(), c.lo);
    EXPECT_LE(hero->shots.size(), c.hi);
    EXPECT_EQ(w.Ammo, 30 - int(hero->shots.size())) << "one round per shot";
  }
}

TEST_F(FPSWeaponEquipmentTest, AShotReachesTheCharacterWithTheWeaponsStatisticsAndAFreshSeed) {
  FPSWeaponEquipment& w = Hold(30, 0);
  EXPECT_EQ(hero->PrimaryWeaponDistance, 250) << "the weapon's reach is the character's";
  std::set<int> seeds;
  for (int i = 0; i < 20; ++i) {
    // A one-frame press gives a single shot and the ten frames after it outlast the firing
    // interval. Twenty shots from 30 rounds need no reload.
    HoldTrigger(w, 1);
    s.net.Frames(10);
  }
  ASSERT_EQ(hero->shots.size(), 20u);
  for (const ShotParameters& shot : hero->shots) {
    EXPECT_EQ(shot.origin, hero->transform().Position());
    EXPECT_EQ(shot.direction, hero->transform().Forward());
    EXPECT_EQ(shot.spread, 30);
    EXPECT_EQ(shot.damage, 25);
    seeds.insert(shot.seed);
  }
  // Random seeds may repeat by chance, so the test asks for more than 10 different ones among the
  // 20 and not for all to differ.
  EXPECT_GT(seeds.size(), 10u) << "each shot draws its own seed";

  // Empty: the trigger does nothing, and with no reserve no reload starts.
  w.Ammo = 0;
  hero->shots.clear();
  HoldTrigger(w, 30);
  EXPECT_TRUE(hero->shots.empty());
  EXPECT_FALSE(w.reloading);
}

TEST_F(FPSWeaponEquipmentTest, ReloadCyclesTakeTheReserveAtTheAnimationsPace) {
  // In the first case 25 rounds are missing, so 5 becomes 30 and the reserve falls from 40 to 15.
  // In the second only 10 are left, giving 15 and 0. Shell by shell, three cycles add one round
  // each: 2 becomes 5 and 10 becomes 7.
  struct Case {
    const char* name;
    int clip, max, rounds, reserve;
    int cycles, roundsAfter, reserveAfter;  // cycles: how long to wait
  } cases[] = {
      {"a full magazine per cycle", 30, 30, 5, 40, 1, 30, 15},
      {"the reserve runs short", 30, 30, 5, 10, 1, 15, 0},
      {"shell by shell", 1, 5, 2, 10, 3, 5, 7},
      {"an empty magazine reloads by itself", 30, 30, 0, 12, 1, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bag is emptied and two frames are run so that neither the weapon nor the reserve of the
    // last case carries over.
    inv->RemoveAllItem();
    s.net.Frames(2);
    FPSWeaponEquipment& w = Hold(c.rounds, c.reserve);
    // The weapon exists only after Hold, so the case's sizes are set on it here, before Reload is
    // called.
    w.ClipSize = c.clip;
    w.AmmoMax = c.max;
    // An empty magazine started its reload while being taken into the hands.
    if (c.rounds > 0) {
      EXPECT_TRUE(w.Reload());
    }
    s.net.Frames(2);
    EXPECT_TRUE(w.reloading);
    // Each cycle ends at its animation's event, half a second in.
    if (c.rounds > 0) {
      const int before = w.Ammo;
      // The event comes 0.5 s in, about 30 frames. With the two frames above, 26 have passed here
      // and the magazine must be unchanged; after 12 more it is 38 and the rounds must be in.
      s.net.Frames(24);
      EXPECT_EQ(w.Ammo, before) << "the first cycle still running";
      s.net.Frames(12);
      EXPECT_GT(w.Ammo, before) << "the first cycle done";
    }
    // Forty frames per cycle are more than the 30 or so each needs, so the last cycle is over and
    // no further one may have started.
    s.net.Frames(40 * c.cycles);
    EXPECT_FALSE(w.reloading);
    EXPECT_EQ(w.Ammo, c.roundsAfter);
    EXPECT_EQ(Reserve(), c.reserveAfter);
    // The text gives the magazine and then the reserve, "30/15" in the first case.
    EXPECT_EQ(w.Info, Str(c.roundsAfter, "/", c.reserveAfter));
    EXPECT_FALSE(w.Reload()) << (c.roundsAfter == c.max ? "full" : "no reserve");
  }
}

TEST_F(FPSWeaponEquipmentTest, AimingThroughAScopeHidesTheGunAndScalesTheSpreadAndItsSeed) {
  FPSWeaponEquipment& w = Hold(30, 0);
  GameObject* eye = s.net.Host().world->CreateGameObject("Eye");
  auto* controller = eye->AddComponent<FPSController>();
  // The controller sits on an object of its own and is handed to the weapon directly, so the test
  // can set the zoom state by hand.
  w.fpsController = controller;
  w.HideWhenZoom = true;
  // Zero shows the scaling at its clearest: the spread vanishes, and the seed, scaled along with
  // it, becomes 0 whatever number was drawn.
  w.SpreadZoomMult = 0;
  w.Trigger2();
  EXPECT_EQ(controller->fovTarget, w.FOVZoom);
  controller->zooming = true;
  s.net.Frames(1);
  EXPECT_FALSE(w.IsVisible) << "the scope image shows instead";
  EXPECT_EQ(w.spreadmult, 0);
  for (int i = 0; i < 5; ++i) {
    HoldTrigger(w, 1);
    s.net.Frames(10);
  }
  ASSERT_EQ(hero->shots.size(), 5u);
  for (const ShotParameters& shot : hero->shots) EXPECT_EQ(shot.seed, 0) << "no spread: the seed says so";
  controller->zooming = false;
  // The weapon follows the controller's zoom state frame by frame, so one frame is needed before
  // visibility and spread can be checked.
  s.net.Frames(1);
  EXPECT_TRUE(w.IsVisible);
  EXPECT_EQ(w.spreadmult, 1);
}

TEST_F(FPSWeaponEquipmentTest, ABladesBlowLandsAtTheSwingsEventAndNeverRunsOut) {
  FPSWeaponEquipment& w = Hold(-1, 0, kKnife);
  EXPECT_EQ(hero->PrimaryWeaponDistance, 1.8f);
  // Together with the ten frames in Hold this makes 40, about 0.67 s, so the swing interval of
  // 0.55 s has passed and the first press counts.
  s.net.Frames(30);
  w.Trigger();
  // The blow is due 0.2 s into the swing, about 12 frames. After 6 it must not have landed, and
  // after 18 it must have.
  s.net.Frames(6);
  EXPECT_TRUE(hero->shots.empty()) << "mid-swing";
  s.net.Frames(12);
  ASSERT_EQ(hero->shots.size(), 1u);
  EXPECT_EQ(hero->shots[0].damage, 35);
  // Held on for a little under two seconds more: a swing every 0.55 s.
  HoldTrigger(w, 110);
  // Counted from the first swing, the trigger is held from about frame 18 to 128, and 33 frames
  // apart new swings start near 33, 66 and 99. That makes four blows in all. The extra frames let
  // the last one land.
  s.net.Frames(30);
  EXPECT_EQ(hero->shots.size(), 4u);
  EXPECT_EQ(w.Ammo, 1);
}

TEST_F(FPSWeaponEquipmentTest, ADroppedGunKeepsTheRoundsLeftInItsMagazine) {
  FPSWeaponEquipment& w = Hold(12, 0);
  EXPECT_EQ(w.Ammo, 12);
  HoldTrigger(w, 1);
  s.net.Frames(10);
  HoldTrigger(w, 1);
  // The two shots take the magazine from 12 to 10, and these frames let the weapon write that
  // count back to its inventory entry.
  s.net.Frames(2);
  EXPECT_EQ(rifle->NumTag, 10);
  inv->DropItemByCollector(rifle, 1);
  s.net.Frames(2);
  int dropped = 0;
  // The tag of 10 identifies the dropped rifle among the items in the world. Exactly one may carry
  // it, so a drop that leaves two copies also fails.
  for (ItemData* d : s.net.Host().world->FindObjectsOfType<ItemData>())
    if (d->NumTag.Get() == 10) ++dropped;
  EXPECT_EQ(dropped, 1);
}

TEST_F(FPSWeaponEquipmentTest, InfiniteAmmunitionNeverRunsOut) {
  FPSWeaponEquipment& w = Hold(3, 0);
  w.InfinityAmmo = true;
  // A second of fire takes more rounds than the three loaded. More than three shots with Ammo
  // still at 3 shows that the rounds are not even counted down.
  HoldTrigger(w, 60);
  EXPECT_GT(hero->shots.size(), 3u);
  EXPECT_EQ(w.Ammo, 3);
  EXPECT_EQ(w.Info, "Infinity");
}

}  // namespace
}  // namespace corvel::test
