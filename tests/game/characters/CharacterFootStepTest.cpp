// Footsteps of the shipped survivor on the test level: one clip every three metres walked on the
// ground, picked from its list, and none while it is in the air.

#include "support/NetHarness.h"

#include <fstream>
#include <sstream>

#include "engine/audio/AudioPlayback.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterFootStep.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/GameManager.h"

namespace corvel::test {
namespace {

// Plays the survivor asset on the test level inside a hosted network world and counts the footstep
// clips that the audio playback service has recorded. SetUp copies the asset files into the
// harness, starts the host, gives its game manager a user and loads the level on top of the
// running world. Survivor() then spawns a character with that same user, the tests step frames
// while it walks or falls, and Steps() picks the footsteps out of the recorded plays. The user has
// to be set before the character is driven, since the two identities are what make it this
// device's own.
constexpr const char* kSurvivor = "templates/characters/Survivor.json";
constexpr const char* kUser = "host-user";

// Reads the whole file in binary mode, so its bytes arrive unchanged. A file that cannot be opened
// gives an empty string and no error at this point.
std::string SourceAsset(const std::string& path) {
  std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CharacterFootStepTest : public ::testing::Test {
protected:
  static constexpr float kFrame = NetHarness::kFrame;

  void SetUp() override {
    net.registerComponents = [](ComponentRegistry& r) { RegisterGameComponents(r); };
    for (const char* path : {"scenes/testlevel.json", kSurvivor, "templates/characters/FreeCamera.json",
                             "templates/ui/NameTag.json", "templates/effects/hit_flesh.json",
                             "templates/effects/hit_earth.json", "templates/effects/hit_metal.json", "templates/effects/muzzle_flash.json"})
      net.assets[path] = SourceAsset(path);
    net.managerJson = Str(R"({"type": "NetworkManager", "autoCreatePlayer": false, "spawnPrefabs": [{"template": ")",
                          kSurvivor, R"("}]}, {"type": "GameManager"}, {"type": "CorvelManager"})");
    net.StartHost();
    World::Scope scope(Host());
    Host().FindObjectOfType<GameManager>()->UserID = kUser;
    ASSERT_TRUE(Host().Scenes().LoadScene("testlevel", LoadSceneMode::Additive));
    net.Frames(1);
  }

  World& Host() { return *net.Host().world; }

  // This device's own survivor with its feet at `feet`.
  CharacterSystem* Survivor(const Vector3& feet) {
    World::Scope scope(Host());
    GameObject* go = Host().Instantiate(*Host().LoadTemplate(kSurvivor), feet, Quaternion::Identity());
    auto* survivor = go->GetComponent<CharacterSystem>();
    // The same user as the game manager's, set before the spawn so the character enters the
    // network already owned.
    survivor->UserID = kUser;
    survivor->NetID = 0;
    EXPECT_TRUE(net.Host().manager->Server().Spawn(go));
    return survivor;
  }
  // Filters the full list of recorded plays at each call, so the counts add up over a test: one
  // step after 3.3 m, three after 9.5 m, not two new ones.
  std::vector<AudioPlay> Steps() {
    std::vector<AudioPlay> out;
    for (const AudioPlay& p : Host().Service<AudioPlayback>().plays)
      if (p.clip.starts_with("Sounds/Footstep")) out.push_back(p);
    return out;
  }
  // Walks straight ahead until `metres` from `from` (across the ground).
  void WalkTo(CharacterSystem& c, const Vector3& from, float metres) {
    // The goal lies 50 m ahead, far beyond the longest walk of 9.5 m, so the character does not
    // arrive and stop by itself.
    const Vector3 goal = from + Vector3(0, 0, 50);
    // The limit of 3600 frames turns a character that is stuck into a failure instead of an
    // endless loop.
    for (int f = 0; f < 60 * 60; ++f) {
      const Vector3 d = c.transform().Position() - from;
      if (Vector3(d.x, 0, d.z).Magnitude() >= metres) return;
      {
        World::Scope scope(Host());
        c.MoveToPosition(goal);
      }
      net.Frames(1);
    }
    ADD_FAILURE() << "did not get " << metres << " m far";
  }

  NetHarness net;
};

// The distances stay clear of the multiples of three: 2.8 m is before the first step, 3.3 m just
// after it, and 9.5 m is past the steps at 3, 6 and 9 m.
TEST_F(CharacterFootStepTest, AStepSoundsEveryThreeMetresWalked) {
  CharacterSystem* c = Survivor({-20, 0.08f, 10});
  net.Frames(30);  // settled on the ground
  ASSERT_TRUE(c->Motor->IsGrounded());
  const Vector3 start = c->transform().Position();
  WalkTo(*c, start, 2.8f);
  EXPECT_TRUE(Steps().empty()) << "not yet three metres";
  WalkTo(*c, start, 3.3f);
  EXPECT_EQ(Steps().size(), 1u);
  WalkTo(*c, start, 9.5f);
  EXPECT_EQ(Steps().size(), 3u);
  for (const AudioPlay& p : Steps()) {
    EXPECT_EQ(p.object, c->gameObject().Name()) << "from the character's own source";
  }

  // Standing still adds nothing.
  {
    World::Scope scope(Host());
    c->Move(Vector3::Zero());
  }
  net.Frames(5 * 60);
  EXPECT_EQ(Steps().size(), 3u);
}

TEST_F(CharacterFootStepTest, NoStepWhileAirborne) {
  CharacterSystem* c = Survivor({-20, 12, 10});
  auto* feet = c->GetComponent<CharacterFootStep>();
  feet->delay = feet->Delay;  // a step is due the moment it may sound
  net.Frames(3);  // the motor has found there is no ground below
  int airborneFrames = 0;
  for (int f = 0; f < 4 * 60 && !c->Motor->IsGrounded(); ++f) {
    net.Frames(1);
    // Asked again after the step, because the frame that lands may already play the due clip; only
    // frames that end in the air must be silent.
    if (!c->Motor->IsGrounded()) {
      ++airborneFrames;
      EXPECT_TRUE(Steps().empty()) << "frame " << f;
    }
  }
  // Guards the loop above: had the character landed at once, the silence would have been checked
  // on hardly a frame.
  EXPECT_GT(airborneFrames, 30);
  net.Frames(2);
  EXPECT_EQ(Steps().size(), 1u) << "the step that was due sounds on landing";
}

}  // namespace
}  // namespace corvel::test
