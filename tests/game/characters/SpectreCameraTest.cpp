// The spectator camera with the player manager and the characters' dead bodies: off while this
// device's character lives, following the body (its ragdoll root) once it is dead, the hand-over
// to free flight, and which deaths it is given to watch.

#include "CameraWorld.h"

#include "engine/audio/AudioListener.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/FPSFlyCamera.h"
#include "game/characters/HumanCharacter.h"
#include "game/characters/RagdollReplace.h"
#include "game/characters/SpectreCamera.h"

namespace corvel::test {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// A level's spectator camera with its listener, placed at (5, 5, 5) facing +x, its free flight
// switched off.
struct SpectreWorld : CameraWorld {
  explicit SpectreWorld(const char* characterTemplate = "templates/playercharacter.json") {
    playerTemplate = characterTemplate;
    GameObject* go = World().CreateGameObject("spectre");
    go->transform().SetPositionAndRotation({5, 5, 5}, Quaternion::Euler(0, 90, 0));
    go->AddComponent<Camera>();
    spectre = go->AddComponent<SpectreCamera>();
    go->AddComponent<FPSFlyCamera>()->SetEnabled(false);
    listener = go->AddComponent<AudioListener>();
    camera = go->GetComponent<Camera>();
  }
  // The server takes the last hit point: every peer hides the character and leaves a body.
  GameObject* Kill() {
    character->HP = 0;
    Frames(1);
    RagdollReplace* body = World().FindObjectOfType<RagdollReplace>();
    return body ? &body->gameObject() : nullptr;
  }
  Vector3 Hips(GameObject* body) { return body->transform().Find("Hips")->Position(); }

  SpectreCamera* spectre = nullptr;
  Camera* camera = nullptr;
  AudioListener* listener = nullptr;
};

TEST(SpectreCameraTest, UntilSomethingIsGivenItKeepsItsPlaceAndLooksAhead) {
  SpectreWorld w;
  w.Frames(2);
  EXPECT_EQ(w.Players().Spectre.Get(), w.spectre) << "registered itself at start";
  ExpectNear(w.spectre->LookAtPosition, {10, 0, 0});  // ten metres along its view, from the origin

  w.Players().Spectre = nullptr;
  w.Frames(1);
  EXPECT_EQ(w.Players().Spectre.Get(), w.spectre) << "found again in the scene";

  w.SpawnPlayer();
  w.Frames(3);
  EXPECT_EQ(w.spectre->audioList.Get(), w.listener);
  EXPECT_FALSE(w.camera->Enabled()) << "off while the character lives";
  EXPECT_FALSE(w.listener->Enabled());
  ExpectNear(w.spectre->LookAtPosition, w.character->transform().Position());
  EXPECT_FALSE(w.spectre->lookAtSomething);
  EXPECT_EQ(w.spectre->transform().Position(), Vector3(5, 5, 5));
  EXPECT_EQ(w.spectre->transform().Rotation(), Quaternion::Euler(0, 90, 0));
}

TEST(SpectreCameraTest, OnDeathItSwitchesOnAndFollowsTheRagdollUntilTheRespawn) {
  SpectreWorld w;
  w.SpawnPlayer();
  GameObject* body = w.Kill();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(w.spectre->LookAtObject.Get(), body);
  w.Frames(1);
  EXPECT_TRUE(w.camera->Enabled());
  EXPECT_TRUE(w.listener->Enabled());
  EXPECT_TRUE(w.spectre->useragdoll);
  const Vector3 hips = w.Hips(body);
  ExpectNear(w.spectre->LookAtPosition, hips);
  ExpectNear(w.spectre->transform().Position(), hips + Vector3{0, 2, 3});  // a world offset, at once

  // The turn eases in: a tenth of a second later it is well on its way, in a second there.
  const Vector3 ahead = (Vector3{0, -2, -3}).Normalized();
  w.Frames(4);
  EXPECT_LT(Vector3::Angle(w.spectre->transform().Forward(), ahead), 30);
  EXPECT_GT(Vector3::Angle(w.spectre->transform().Forward(), ahead), 1);
  w.Frames(50);
  EXPECT_LT(Vector3::Angle(w.spectre->transform().Forward(), ahead), 0.1f);

  // Once a ragdoll was followed the camera stays where the ragdoll was, even after it froze.
  w.World().Destroy(body->GetComponent<RagdollReplace>());
  body->transform().SetPosition(body->transform().Position() + Vector3{0, 0, 10});
  w.Frames(2);
  ExpectNear(w.spectre->LookAtPosition, hips);

  w.Players().Respawn(-1);
  ASSERT_TRUE(w.net.Until([&] { return w.character->IsAlive; }));
  w.Frames(1);
  EXPECT_FALSE(w.camera->Enabled());
  EXPECT_FALSE(w.listener->Enabled());
}

TEST(SpectreCameraTest, SpectatorModeHandsOverToFreeFlightAndBack) {
  SpectreWorld w;
  w.SpawnPlayer();
  auto* flight = w.spectre->GetComponent<FPSFlyCamera>();
  for (bool on : {true, false, true}) {
    w.Players().SpectreMode(on);
    EXPECT_EQ(w.Players().spectreMode, on);
    EXPECT_EQ(w.spectre->Enabled(), !on);
    EXPECT_EQ(flight->Enabled(), on);
  }
}

TEST(SpectreCameraTest, WhichDeathsTheSpectatorIsGivenToWatch) {
  const struct {
    const char* name;
    const char* characterTemplate;
    bool spectreOnDead;
    bool mine;
    bool watches;
  } cases[] = {
      {"a player of this device", "templates/playercharacter.json", true, true, true},
      {"a player of another device", "templates/playercharacter.json", true, false, true},
      {"a player, even when its spectator flag is off", "templates/playercharacter.json", false, true, true},
      {"a human of this device", "templates/human.json", true, true, true},
      {"a human of this device that asks not to", "templates/human.json", false, true, false},
      {"a human of another device", "templates/human.json", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpectreWorld w(c.characterTemplate);
    w.SpawnPlayer();
    auto* human = dynamic_cast<HumanCharacter*>(w.character);
    ASSERT_NE(human, nullptr);
    human->SpectreOnDead = c.spectreOnDead;
    if (!c.mine) {
      w.character->UserID = "someone else";
      w.Frames(1);
    }
    GameObject* body = w.Kill();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(w.spectre->LookAtObject.Get() == body, c.watches);
  }
}

}  // namespace
}  // namespace corvel::test
