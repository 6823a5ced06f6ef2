// The shared target lists: collected on first request, refreshed lazily and only when asked for.

#include "support/WorldFixture.h"

#include "game/characters/AIManager.h"
#include "game/characters/CharacterComponents.h"

namespace corvel::test {
namespace {

// Steps a world by hand around one AIManager and checks its per-tag lists and its nearness query.
// A request marks its list as wanted, and a later frame refreshes it, so the order of requests and
// Frames calls decides every count.
class AIManagerTest : public WorldFixture {
protected:
  AIManagerTest() {
    RegisterCharacterComponents(world.Registry());
    ai = world.CreateGameObject("Managers")->AddComponent<AIManager>();
    Frames(1);
  }
  GameObject* Tagged(const std::string& name, const std::string& tag, Vector3 position, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    go->SetTag(tag);
    go->transform().SetPosition(position);
    return go;
  }
  AIManager* ai = nullptr;
};

TEST_F(AIManagerTest, AListIsMadeOnTheFirstRequestAndRefreshedOnlyWhileAskedFor) {
  Tagged("p1", "Player", {});
  EXPECT_EQ(ai->FindTargetTag("Player"), nullptr) << "the first request only collects";
  TargetCollector* players = ai->FindTargetTag("Player");
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(players->Targets.size(), 1u);

  // The two requests above are what keep the list wanted during these frames.
  Tagged("p2", "Player", {});
  Frames(10);  // past the refresh interval: the asked-for list picks up the newcomer
  EXPECT_EQ(players->Targets.size(), 2u);
  EXPECT_EQ(ai->TargetTypeCount, 1);

  // Reading Targets through the kept pointer is no request, so p3 stays out and the type count
  // falls to 0.
  Tagged("p3", "Player", {});
  Frames(30);  // nobody asked since the last refresh
  EXPECT_EQ(players->Targets.size(), 2u);
  EXPECT_EQ(ai->TargetTypeCount, 0);
  ai->FindTargetTag("Player");
  Frames(10);
  EXPECT_EQ(players->Targets.size(), 3u);

  ai->Clear();
  EXPECT_TRUE(ai->TargetList.empty());
  // Clearing makes this a first request again, hence null.
  EXPECT_EQ(ai->FindTargetTag("Player"), nullptr);
}

TEST_F(AIManagerTest, APlayerIsNearWithinTheDistanceNotCountingOnesOwnRoot) {
  GameObject* self = Tagged("self", "Player", {0, 0, 0});
  GameObject* part = Tagged("hitbox", "Untagged", {0, 1, 0}, &self->transform());
  EXPECT_FALSE(ai->IsPlayerAround(*self, 10)) << "the list does not exist before the first request";
  // The call above created the list, so this one tests the own-root exclusion, not a missing list.
  EXPECT_FALSE(ai->IsPlayerAround(*self, 10)) << "only its own root is near";
  EXPECT_FALSE(ai->IsPlayerAround(*part, 10)) << "asked for a part: its root, the character, is left out";

  GameObject* other = Tagged("other", "Player", {6, 0, 8});  // 10 m away
  Frames(10);
  // The offset (6, 0, 8) gives sqrt(36 + 64) = 10, so the limit itself counts as near.
  EXPECT_TRUE(ai->IsPlayerAround(*self, 10));
  EXPECT_FALSE(ai->IsPlayerAround(*self, 9.9f));
  world.Destroy(other);
  Frames(1);
  EXPECT_FALSE(ai->IsPlayerAround(*self, 10)) << "a destroyed target no longer counts";
}

}  // namespace
}  // namespace corvel::test
