// Bots on the shipped test level: a gun bot that sees and shoots, melee characters that chase
// and strike, walking over the level's navigation mesh under the players' physics, spawn zones,
// equipment waves, and bots living on the server only while every client sees them move.

#include "tests/game/characters/BotWorld.h"

#include <cmath>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "game/characters/AICharacterControllerNav.h"
#include "game/characters/AICharacterShooterNav.h"
#include "game/characters/AIItemStarter.h"
#include "game/characters/EnemySpawner.h"
#include "game/characters/NavAgent.h"
#include "game/items/CharacterInventory.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/FPSWeaponEquipment.h"

namespace corvel::test {
namespace {

// The tests here play short scenes on a hosted level and judge them by what the host's world holds
// afterwards. Every one builds a fresh BotWorld, calls Start before spawning anything, then
// alternates running frames with reading or changing state. Changes made between frames go inside
// a World::Scope for the world they touch, and nothing moves until frames run again. The network
// test at the end adds clients and compares their copies with the host's bot. Flat drops the
// height, so distances measured through it ignore steps, slopes and the small drop at spawning.
Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

TEST(BotsTest, GunBotShootsAPlayerInTheOpenButNotThroughAWall) {
  struct Case {
    bool wall;
    bool hurt;
  };
  // The two cases differ only in the wall, so the open one proves that the bot would have hit the
  // player from the same spot. Without it, the walled case would also pass for a bot that never
  // fires.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.wall ? "behind a wall" : "in the open");
    BotWorld w;
    // A wall 3 m high and 20 m wide between the bot at z = -30 and the player at z = -18.
    if (c.wall) w.Start({{{-20, 1.5f, -24}, {20, 3, 1}}});
    else w.Start();
    CharacterSystem* player = w.Player({-20, 0, -18});
    CharacterSystem* bot = w.Spawn(BotWorld::kSoldier, {-20, 0, -30});
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(bot->GetComponent<AICharacterShooterNav>(), nullptr);
    // The rifle comes with the first wave, within two seconds.
    w.Seconds(3);
    {
      World::Scope scope(w.Host());
      CharacterInventory* items = bot->inventory.Get();
      // These are assertions because the lines after them use the pointers: an unarmed bot must
      // end the test here rather than crash it.
      ASSERT_NE(items, nullptr);
      ASSERT_NE(items->FPSEquipment.Get(), nullptr) << "the first wave's rifle is in its hands";
      auto* rifle = dynamic_cast<FPSWeaponEquipment*>(items->FPSEquipment.Get());
      ASSERT_NE(rifle, nullptr);
      EXPECT_TRUE(rifle->InfinityAmmo) << "a bot's weapon never runs dry";
    }
    // HP is read only after the bot has been armed. Damage from the first three seconds does not
    // count, so in the open the player must still be losing HP during the twelve seconds that
    // follow.
    const int hpBefore = player->HP.Get();
    w.Seconds(12);
    EXPECT_EQ(player->HP.Get() < hpBefore, c.hurt) << "HP " << int(player->HP.Get());
    // The host's own player is given NetID 0 by Spawn; a bot must keep -1, so the two are never
    // taken for each other.
    EXPECT_EQ(bot->NetID.Get(), -1);
    EXPECT_TRUE(bot->isServerControl);
  }
}

// A player's one-body shot at each kind of bot passes the bot's own capsule and lands on its
// body parts, as it does on another player.
TEST(BotsTest, APlayersShotPassesABotsCapsuleAndHurtsIt) {
  const struct {
    const char* path;
    float body;  // height of its trunk
  } bots[] = {{BotWorld::kSoldier, 1.2f}, {BotWorld::kWalker, 1.2f}, {BotWorld::kAnimal, 0.6f}};
  for (const auto& [path, body] : bots) {
    SCOPED_TRACE(path);
    BotWorld w;
    w.Start();
    CharacterSystem* player = w.Player({-20, 0, -18});
    CharacterSystem* bot = w.Spawn(path, {-20, 0, -22});
    ASSERT_NE(bot, nullptr);
    w.Seconds(0.2f);
    const int hpBefore = bot->HP.Get();
    {
      World::Scope scope(w.Host());
      w.Host().FindObjectOfType<GameManager>()->IsBattleStart = true;  // humans are hurt only then
      // Level, at the height of the bot's trunk, one body at most, a rifle's damage.
      const Vector3 from = BotWorld::Feet(player) + Vector3{0, body, -0.5f};
      // The shot starts at z = -18.5, half a metre from the player's centre, and flies along x =
      // -20 towards the bot, which was put at z = -22. It is not aimed at where the bot stands
      // now, so the wait before it is kept to 0.2 s, leaving the bot little time to stray from
      // that line.
      player->DoDamage(from, {0, 0, -1}, 1, 0, 0, 30, 20, 1, player->NetID, player->Team);
    }
    w.Seconds(0.2f);
    EXPECT_LT(bot->HP.Get(), hpBefore) << "HP " << int(bot->HP.Get());
  }
}

TEST(BotsTest, MeleeCharactersChaseAndStrike) {
  for (const char* path : {BotWorld::kWalker, BotWorld::kAnimal}) {
    SCOPED_TRACE(path);
    BotWorld w;
    w.Start();
    CharacterSystem* player = w.Player({-25, 0, -25});
    CharacterSystem* bot = w.Spawn(path, {-25, 0, -37});
    ASSERT_NE(bot, nullptr);
    const int hpBefore = player->HP.Get();
    // Waiting ends as soon as HP drops, or fails after 15 s. The positions checked next are
    // therefore those of the moment of the strike, before the bot can wander off or follow a
    // pushed player.
    ASSERT_TRUE(w.net.Until([&] { return player->HP.Get() < hpBefore; }, static_cast<int>(15 / BotWorld::kFrame)))
        << "struck";
    EXPECT_LT(Vector3::Distance(Flat(BotWorld::Feet(bot)), Flat(BotWorld::Feet(player))), 2.5f) << "from close by";
    // The bot comes along z from 12 m away, so a push from its body would show on this axis. One
    // metre is allowed for the contact itself.
    EXPECT_NEAR(BotWorld::Feet(player).z, -25, 1.0f) << "the player was not pushed across the level";
  }
}

// A melee bot lured over the level: around a wall and up the gentle slope to its landing.
TEST(BotsTest, BotsWalkAroundAnObstacleAndUpASlopeNeverThroughAWall) {
  // The straight line from the bot at z = -8 to the player at z = 12.5 runs through the middle of
  // the wall, so a bot that ignored it would have to cross it.
  BotWorld w;
  // A wall 10 m wide across the lane of the slope's foot, with room on both sides.
  w.Start({{{0, 1.5f, 0}, {10, 3, 1}}});
  CharacterSystem* player = w.Player({0, 4, 12.5f});
  CharacterSystem* bot = w.Spawn(BotWorld::kWalker, {0, 0, -8});
  ASSERT_NE(bot, nullptr);
  bool crossed = false;
  float highest = 0;
  // Frames are run one at a time so that even a single frame spent inside the wall is noticed, and
  // the greatest height is kept even if the bot comes down again.
  for (int f = 0; f < static_cast<int>(25 / BotWorld::kFrame); ++f) {
    w.net.Frames(1);
    const Vector3 p = BotWorld::Feet(bot);
    highest = std::max(highest, p.y);
    // The wall covers x from -5 to 5 and z from -0.5 to 0.5. The bot's centre is what is tested,
    // so brushing along a face with the edge of its body does not count as crossing.
    if (std::abs(p.x) < 5 && std::abs(p.z) < 0.5f) crossed = true;
    // The distance includes height, so standing on the ground beneath the landing is not arrival:
    // 4 m of height alone is already more than 2. If the bot never arrives, the loop runs out
    // after 25 s and the last check fails.
    if (Vector3::Distance(p, BotWorld::Feet(player)) < 2) break;
  }
  EXPECT_FALSE(crossed) << "never inside the wall";
  EXPECT_GT(highest, 3.5f) << "up the slope";
  EXPECT_LT(Vector3::Distance(BotWorld::Feet(bot), BotWorld::Feet(player)), 2.5f);
}

TEST(BotsTest, SpawnZoneStaysFullOnlyWhileAPlayerIsNear) {
  BotWorld w;
  w.Start();
  EnemySpawner* zone = nullptr;
  {
    World::Scope scope(w.Host());
    GameObject* go = w.Host().CreateGameObject("Zone");
    go->AddComponent<net::NetworkIdentity>();
    go->transform().SetPosition({30, 2, 30});
    // The scale is the size of the zone: 8 m wide around x = 30 and z = 30 gives 26 to 34 on both
    // axes, hence the limit of 4 m, plus a little rounding, in the checks below.
    go->transform().SetLocalScale({8, 1, 8});
    zone = go->AddComponent<EnemySpawner>();
    zone->AutoSpawn = true;
    zone->TimeSpawn = 0.2f;
    zone->MaxObject = 3;
    zone->ObjectSpawn = {Ref<GameObject>(w.Host().LoadTemplate(BotWorld::kAnimal))};
    ASSERT_TRUE(w.net.Host().manager->Server().Spawn(go));
  }
  // Two seconds are ten spawn intervals of 0.2 s, far more than three animals need, so a count of
  // zero means the zone is holding back and not merely slow.
  w.Seconds(2);
  EXPECT_EQ(zone->ObjectSpawnedCount(), 0) << "nobody near";
  CharacterSystem* player = w.Player({30, 0, 32});
  w.Seconds(2);
  ASSERT_EQ(zone->ObjectSpawnedCount(), 3) << "full, and no more";
  for (const Ref<GameObject>& spawned : zone->spawnList) {
    ASSERT_TRUE(spawned);
    const Vector3 p = spawned->transform().Position();
    EXPECT_LE(std::abs(p.x - 30), 4.01f);
    EXPECT_LE(std::abs(p.z - 30), 4.01f);
    EXPECT_LT(p.y, 0.5f) << "dropped onto the ground";
  }
  {
    World::Scope scope(w.Host());
    // Destroying one animal makes room for one more. The count must come back to 3 without
    // anything else being told to the zone.
    w.Host().Destroy(zone->spawnList.front().Get());
  }
  w.Seconds(1);
  EXPECT_EQ(zone->ObjectSpawnedCount(), 3) << "refilled while the player is near";
  {
    World::Scope scope(w.Host());
    // The player is moved and the animal destroyed between the same two frames, so the zone never
    // sees a free place while the player is near. The new spot is about 85 m from the zone's
    // centre.
    player->transform().SetPosition({-30, 0.08f, -30});
    w.Host().Destroy(zone->spawnList.front().Get());
  }
  w.Seconds(2);
  EXPECT_EQ(zone->ObjectSpawnedCount(), 2) << "not refilled once the player left";
}

TEST(BotsTest, StarterEquipmentArrivesInItsWaves) {
  BotWorld w;
  w.Start();
  CharacterSystem* bot = w.Spawn(BotWorld::kSoldier, {20, 0, -30});
  auto* starter = bot->GetComponent<AIItemStarter>();
  ASSERT_NE(starter, nullptr);
  ASSERT_EQ(starter->ItemSets.size(), 2u);
  // Both sets get the same known delay before the first frame runs, so the times checked below do
  // not depend on the numbers in the template.
  for (ItemSet& set : starter->ItemSets) set.NextTime = 4;
  CharacterInventory* items = bot->inventory.Get();
  ASSERT_NE(items, nullptr);
  EXPECT_FALSE(bot->GetComponent<AICharacterShooterNav>()->Fighting) << "unarmed, it does not fight yet";
  w.Seconds(0.5f);
  EXPECT_EQ(starter->CurrentSet, 0) << "the first wave waits at least half of TimeWait";
  w.Seconds(2);
  EXPECT_EQ(starter->CurrentSet, 1);
  EXPECT_TRUE(bot->GetComponent<AICharacterShooterNav>()->Fighting);
  EXPECT_EQ(items->Items.size(), 2u) << "all of the first set: the rifle and its rounds";
  // The first wave came between 0.5 and 2.5 s. At 3.5 s at most 3 s have passed since then, which
  // is less than the 4 s of NextTime, so the second cannot be due.
  w.Seconds(1);
  EXPECT_EQ(starter->CurrentSet, 1) << "the next set waits NextTime and more";
  // Now 9.5 s have gone by, at least 7 s after the first wave, which leaves room for a wait
  // somewhat longer than NextTime.
  w.Seconds(6);
  EXPECT_EQ(starter->CurrentSet, 2);
  EXPECT_EQ(items->Items.size(), 3u) << "one item of the second set";
  w.Seconds(10);
  EXPECT_EQ(items->Items.size(), 3u) << "no sets left";
}

TEST(BotsTest, GunBotsSkipOnlyTheirOwnTeamAndNeverRunAwayUpClose) {
  struct Case {
    uint8_t botTeam, playerTeam;
    bool target;
  };
  // Team 0 is no team of its own: two characters that both have 0 are still enemies. Only the last
  // pair, sharing team 2, spares the player.
  for (const Case c : {Case{0, 0, true}, Case{1, 0, true}, Case{1, 2, true}, Case{2, 2, false}}) {
    SCOPED_TRACE(testing::Message() << "bot team " << int(c.botTeam) << ", player team " << int(c.playerTeam));
    BotWorld w;
    w.Start();
    CharacterSystem* player = w.Player({-20, 0, -25});
    CharacterSystem* bot = w.Spawn(BotWorld::kSoldier, {-20, 0, -30});
    player->Team = c.playerTeam;
    bot->Team = c.botTeam;
    w.Seconds(0.5f);
    World::Scope scope(w.Host());
    auto* ai = bot->GetComponent<AICharacterShooterNav>();
    // FindTarget is called directly and its answer compared, so the result does not depend on when
    // the bot next looks around by itself.
    EXPECT_EQ(ai->FindTarget() == &player->gameObject(), c.target);
  }
  // 5 m from its target it only stands or fires on the move; 20 m away it may also run or keep on.
  for (const float distance : {5.0f, 20.0f}) {
    SCOPED_TRACE(distance);
    BotWorld w;
    w.Start();
    CharacterSystem* player = w.Player({-20, 0, -30 + distance});
    CharacterSystem* bot = w.Spawn(BotWorld::kSoldier, {-20, 0, -30});
    w.Seconds(0.5f);
    World::Scope scope(w.Host());
    auto* ai = bot->GetComponent<AICharacterShooterNav>();
    // One counter for each of the four states. The at() below throws if Decide ever leaves a state
    // outside 0 to 3, instead of writing past the counters.
    std::vector<int> chosen(4, 0);
    for (int i = 0; i < 200; ++i) {
      // The target, its position and the timer are set again before every call, so all 200 choices
      // start from the same situation and a previous choice cannot hold back the next.
      ai->ObjectTarget = &player->gameObject();
      ai->PositionTarget = BotWorld::Feet(player);
      ai->aiTime = 0;
      ai->Decide();
      ++chosen.at(static_cast<size_t>(ai->aiState));
    }
    EXPECT_GT(chosen[0], 0);
    EXPECT_GT(chosen[1], 0);
    // The limit is read from the bot, so 5 m must lie below DistanceKill and 20 m must not, or one
    // of the branches would go untested. The draws are many because a choice is random: a state
    // picked one time in four would be missed 200 times running with a chance of practically nil.
    if (distance < ai->DistanceKill) EXPECT_EQ(chosen[2] + chosen[3], 0);
    else EXPECT_GT(chosen[2] + chosen[3], 0);
  }
}

TEST(BotsTest, AGunBotForgetsATargetHiddenLongerThanItsTimeToLoseIt) {
  BotWorld w;
  // A closed room 4 × 4 m, 3 m high, around the player.
  w.Start({{{-20, 1.5f, -18}, {4.5f, 3, 0.5f}},
           {{-20, 1.5f, -22}, {4.5f, 3, 0.5f}},
           {{-18, 1.5f, -20}, {0.5f, 3, 4.5f}},
           {{-22, 1.5f, -20}, {0.5f, 3, 4.5f}}});
  // The walls are 4.5 m long and 0.5 m thick, so they reach the outer faces of their neighbours
  // (for x, -22.25 to -17.75) and leave no gap at the corners to see or shoot through.
  CharacterSystem* player = w.Player({-20, 0, -20});
  CharacterSystem* bot = w.Spawn(BotWorld::kSoldier, {-20, 0, -32});
  auto* ai = bot->GetComponent<AICharacterShooterNav>();
  w.Seconds(3);
  ASSERT_TRUE(ai->Fighting) << "armed by its first wave";
  EXPECT_FALSE(ai->ObjectTarget) << "it does not find what it cannot see";
  {
    World::Scope scope(w.Host());
    // The bot cannot find the player by itself here, so the target is handed to it. Stamping the
    // current time starts the count towards TimeLoseTarget at this point.
    ai->ObjectTarget = &player->gameObject();
    ai->timeTmpLoseTarget = w.Host().Time().Time();
  }
  // The target is looked at 1.5 s before the limit and again 0.5 s after it. With a TimeLoseTarget
  // of 5, say, that would be at 3.5 and 5.5 s.
  w.Seconds(ai->TimeLoseTarget - 1.5f);
  EXPECT_EQ(ai->ObjectTarget.Get(), &player->gameObject()) << "still looked for";
  EXPECT_FALSE(ai->isShooting) << "no shots at what it cannot see";
  w.Seconds(2);
  EXPECT_FALSE(ai->ObjectTarget) << "forgotten";
  EXPECT_EQ(player->HP.Get(), 100);
}

TEST(BotsTest, ATrailingAgentJumpsBackToItsOwnerAndGoesWithIt) {
  BotWorld w;
  w.Start();
  CharacterSystem* owner = w.Player({-20, 0, -20});
  NavAgent* trailer = nullptr;
  {
    World::Scope scope(w.Host());
    GameObject* go = w.Host().CreateGameObject("Trailer");
    go->transform().SetPosition(BotWorld::Feet(owner));
    go->AddComponent<NavMeshAgent>();
    trailer = go->AddComponent<NavAgent>();
    trailer->Owner = &owner->gameObject();
    trailer->DistanceLimit = 1;
  }
  w.Seconds(0.2f);
  // The reference reads as empty once the object is destroyed, whereas the plain trailer pointer
  // must not be used after that.
  const Ref<GameObject> trailerObject(&trailer->gameObject());
  {
    World::Scope scope(w.Host());
    owner->transform().SetPosition({-16, 0.08f, -20});
  }
  // The owner is now 4 m away against a limit of 1 m. Closing at least 3 m within 0.2 s would take
  // 15 m/s on foot, so being near again means that the agent jumped.
  w.Seconds(0.2f);
  EXPECT_LT(Vector3::Distance(Flat(trailer->transform().Position()), Flat(BotWorld::Feet(owner))), 1) << "jumped";
  {
    World::Scope scope(w.Host());
    // The owner's object is not destroyed here; its zero scale alone has to be enough for the
    // trailer to go.
    owner->transform().SetLocalScale(Vector3::Zero());
  }
  w.Seconds(0.2f);
  EXPECT_FALSE(trailerObject) << "gone with its owner";
}

TEST(BotsTest, TheLevelsBotZoneKeepsTheMatchsBotNumberWhereThereIsANavigationMesh) {
  struct Case {
    const char* scene;
    int spawned;
    int warnings;
  };
  // Both scenes are asked for two bots. The second must take over the number as well, yet spawn
  // nobody and say so in a single warning, not one for every attempt during the ten seconds.
  for (const Case c : {Case{"testlevel", 2, 0}, Case{"teamdeathmatch", 0, 1}}) {
    SCOPED_TRACE(c.scene);
    BotWorld w;
    w.Start({}, 2, c.scene);
    w.Seconds(10);
    World::Scope scope(w.Host());
    EnemySpawner* zone = w.Host().FindObjectOfType<EnemySpawner>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->MaxObject, 2);
    EXPECT_EQ(zone->ObjectSpawnedCount(), c.spawned);
    for (const Ref<GameObject>& bot : zone->spawnList) {
      ASSERT_TRUE(bot);
      EXPECT_TRUE(bot->GetComponent<NavMeshAgent>()->IsOnNavMesh()) << bot->Name();
    }
    EXPECT_EQ(w.net.Host().CountLogs("Bots cannot walk", LogLevel::Warning), c.warnings);
  }
}

// The parameter is the kind of connection, so the same test body runs once for each wire.
class BotsNetworkTest : public ::testing::TestWithParam<Wire> {};

TEST_P(BotsNetworkTest, BotsDecideOnlyOnTheServerAndEveryClientSeesThemMove) {
  BotWorld w(GetParam());
  w.Start();
  // Both clients are connected and ready before any character is spawned, so they learn of the bot
  // as it appears.
  for (int i = 0; i < 2; ++i) {
    w.net.AddClient();
    EXPECT_TRUE(w.net.Until([&] {
      const auto& client = w.net.Client(size_t(i)).Net().Client();
      return client.IsConnected() && client.Connection()->IsReady();
    }));
  }
  CharacterSystem* player = w.Player({-25, 0, -20});
  CharacterSystem* bot = w.Spawn(BotWorld::kWalker, {-25, 0, -35});
  const net::NetId id = bot->netId();
  // Copies are matched by network id, since pointers mean nothing across worlds. The result is
  // null until the spawn has reached that client, which is what the wait below relies on.
  auto onClient = [&](size_t c) -> CharacterSystem* {
    for (CharacterSystem* copy : w.net.Client(c).world->FindObjectsOfType<CharacterSystem>(true))
      if (copy->netId() == id) return copy;
    return nullptr;
  };
  ASSERT_TRUE(w.net.Until([&] { return onClient(0) && onClient(1); }));
  const Vector3 start = BotWorld::Feet(bot);
  w.Seconds(6);
  // No frames run after this reading, so the clients' copies are compared with the server at the
  // same moment.
  const Vector3 now = BotWorld::Feet(bot);
  EXPECT_GT(Vector3::Distance(Flat(start), Flat(now)), 5) << "it walked towards the player";
  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    CharacterSystem* copy = onClient(c);
    ASSERT_NE(copy, nullptr);
    World::Scope scope(*w.net.Client(c).world);
    auto* ai = copy->GetComponent<AICharacterControllerNav>();
    ASSERT_NE(ai, nullptr);
    EXPECT_FALSE(ai->ObjectTarget) << "clients make no decisions";
    EXPECT_FALSE(copy->isServerControl);
    // A copy trails a walking body by the delay of the connection, so it may be up to 1.5 m
    // behind. For the same reason it needs to have covered only 4 m where the server's bot needs
    // 5.
    EXPECT_LT(Vector3::Distance(BotWorld::Feet(copy), now), 1.5f) << "the copy follows the server's body";
    EXPECT_GT(Vector3::Distance(Flat(BotWorld::Feet(copy)), Flat(start)), 4);
  }
  EXPECT_TRUE(player->IsAlive);
}

// The names become part of the test names in place of 0 and 1. A further wire needs a name of its
// own here, since it would otherwise also be called InProcess, and test names must be unique.
INSTANTIATE_TEST_SUITE_P(Wires, BotsNetworkTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
