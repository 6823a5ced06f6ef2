// Hearing in 3-D: the rolloff by distance, the balance by direction from the listener, and what
// the world's single listener, global pause and master volume do to playing sounds.

#include "support/WorldFixture.h"

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/audio/AudioSystem.h"

namespace corvel::test {
namespace {

// The first two tests feed plain numbers to AudioRolloff and AudioSpatialize; the listener tests
// then look for the same results in the records of playing sounds. In those records gain is the
// source's volume times the distance attenuation times the master volume, and pan runs from -1 at
// the left to 1 at the right. After moving a source or a listener, or changing the master volume,
// the tests step a frame before reading a record, while a pause is read back at once.
TEST(AudioRolloffTest, FallsWithDistanceBetweenTheNearAndFarLimits) {
  using M = AudioRolloffMode;
  struct Case {
    M mode;
    float distance;
    float expected;
  };
  // With limits 2 and 20 the logarithmic curve is 2 / distance: 2 / 8 = 0.25, and from 20 on it
  // stays at 2 / 20 = 0.1. The linear one is (20 - distance) / 18: at 11 that is 9 / 18 = 0.5, and
  // it does reach 0.
  const Case cases[] = {
      {M::Logarithmic, 0.0f, 1.0f},   {M::Logarithmic, 2.0f, 1.0f},  // inside minDistance 2
      {M::Logarithmic, 4.0f, 0.5f},   {M::Logarithmic, 8.0f, 0.25f},
      {M::Logarithmic, 20.0f, 0.1f},  {M::Logarithmic, 400.0f, 0.1f},  // no lower past maxDistance 20
      {M::Linear, 2.0f, 1.0f},        {M::Linear, 11.0f, 0.5f},
      {M::Linear, 20.0f, 0.0f},       {M::Linear, 40.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The settings are filled by position: blend, near limit, far limit, mode.
    AudioSpatialSettings s{1, 2, 20, c.mode};
    EXPECT_NEAR(AudioRolloff(c.distance, s), c.expected, 1e-5f)
        << (c.mode == M::Linear ? "linear" : "logarithmic") << " at " << c.distance;
  }
}

TEST(AudioSpatializeTest, PanFollowsTheSideInTheListenersFrameAndBlendFadesTo2D) {
  struct Case {
    const char* name;
    Vector3 source;
    float listenerYaw;
    float blend;
    float attenuation;
    float pan;
  };
  // The near limit is 1, so 4 m away gives 1 / 4. At 45° the distance is √8 and the pan is the
  // sine of the angle, √0.5. Half blend goes halfway from the 2-D values: attenuation (1 + 0.25) /
  // 2 = 0.625, pan 0.5. On top of the listener there is no direction to take, so the pan is 0.
  const Case cases[] = {
      {"right of the listener", {4, 0, 0}, 0, 1, 0.25f, 1},
      {"left", {-4, 0, 0}, 0, 1, 0.25f, -1},
      {"straight ahead", {0, 0, 4}, 0, 1, 0.25f, 0},
      {"behind", {0, 0, -4}, 0, 1, 0.25f, 0},
      {"ahead and right at 45°", {2, 0, 2}, 0, 1, 1 / std::sqrt(8.0f), std::sqrt(0.5f)},
      {"right, listener turned round", {4, 0, 0}, 180, 1, 0.25f, -1},
      {"right, listener turned right", {4, 0, 0}, 90, 1, 0.25f, 0},
      {"half 3-D", {4, 0, 0}, 0, 0.5f, 0.625f, 0.5f},
      {"2-D", {4, 0, 0}, 0, 0, 1, 0},
      {"on top of the listener", {0, 0, 0}, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSpatialSettings s{c.blend, 1, 500, AudioRolloffMode::Logarithmic};
    // Positive yaw turns the listener to the right: at 90 a source on the +x side lies straight
    // ahead, and at 180 it is on the left.
    const AudioSpatialMix mix = AudioSpatialize(c.source, {0, 0, 0}, Quaternion::Euler(0, c.listenerYaw, 0), s);
    EXPECT_NEAR(mix.attenuation, c.attenuation, 1e-5f);
    EXPECT_NEAR(mix.pan, c.pan, 1e-5f);
  }
}

class AudioListenerTest : public WorldFixture {
protected:
  AudioListenerTest() { RegisterAudioComponents(world.Registry()); }
  const std::vector<AudioPlay>& Plays() { return world.Service<AudioPlayback>().plays; }

  AudioSource* Loop3D(const char* name, const Vector3& at) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPosition(at);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = "Sounds/Engine";
    source->loop = true;
    source->spatialBlend = 1;
    source->volume = 0.8f;
    // Comes after the fields are set, because the record is already expected to hold them before a
    // frame has been stepped.
    source->Play();
    return source;
  }
};

TEST_F(AudioListenerTest, PlayingSoundsFollowTheSourceAndTheListenerEveryFrame) {
  AudioSource* car = Loop3D("Car", {4, 0, 0});
  EXPECT_FLOAT_EQ(Plays()[0].gain, 0.8f) << "without a listener: unattenuated";
  EXPECT_FLOAT_EQ(Plays()[0].pan, 0.0f) << "and centred";

  GameObject* camera = world.CreateGameObject("Camera");
  camera->AddComponent<AudioListener>();
  Frames(1);
  // The car is 4 m to the right: 0.8 × 1 / 4 = 0.2. At 2 m, further down, it is 0.8 × 1 / 2 = 0.4.
  EXPECT_NEAR(Plays()[0].gain, 0.2f, 1e-5f);
  EXPECT_NEAR(Plays()[0].pan, 1.0f, 1e-5f);

  car->transform().SetPosition({0, 0, -2});  // drives behind
  Frames(1);
  EXPECT_NEAR(Plays()[0].gain, 0.4f, 1e-5f);
  EXPECT_NEAR(Plays()[0].pan, 0.0f, 1e-5f);

  camera->transform().SetEulerAngles({0, -90, 0});  // the camera turns left: the car behind is on its left
  Frames(1);
  EXPECT_NEAR(Plays()[0].pan, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Plays()[0].volume, 0.8f) << "the source's own volume is untouched";
}

TEST_F(AudioListenerTest, TheNewestEnabledListenerIsHeardAndTheOthersStandIn) {
  AudioSource* car = Loop3D("Car", {4, 0, 0});
  GameObject* left = world.CreateGameObject("Left");
  left->transform().SetPosition({8, 0, 0});  // the car is 4 m to its left
  left->AddComponent<AudioListener>();
  GameObject* right = world.CreateGameObject("Right");
  right->transform().SetPosition({0, 0, 0});
  right->AddComponent<AudioListener>();
  EXPECT_EQ(CountLogs("audio listeners", LogLevel::Warning), 1);
  EXPECT_EQ(AudioListener::Active(world), right->GetComponent<AudioListener>());
  Frames(1);
  // The car stands midway, 4 m from both listeners, so the gain would be equal for either; the
  // sign of the pan tells which one is heard.
  EXPECT_NEAR(Plays()[0].pan, 1.0f, 1e-5f);

  right->SetActive(false);
  Frames(1);
  EXPECT_EQ(AudioListener::Active(world), left->GetComponent<AudioListener>());
  EXPECT_NEAR(Plays()[0].pan, -1.0f, 1e-5f);

  world.Destroy(left);
  Frames(2);
  // The right listener is still inactive, so destroying the left one leaves none, and the gain
  // returns to the source's full volume.
  EXPECT_EQ(AudioListener::Active(world), nullptr);
  EXPECT_FLOAT_EQ(Plays()[0].gain, car->volume);
}

TEST_F(AudioListenerTest, GlobalPauseAndMasterVolumeCoverEverySoundAndOutliveAnOutputSwitch) {
  Loop3D("Car", {0, 0, 0});
  AudioListener::SetVolume(0.5f);
  Frames(1);
  // There is no listener in this world, so distance plays no part: 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(Plays()[0].gain, 0.4f);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.5f);

  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::Pause());
  EXPECT_TRUE(world.Service<AudioPlayback>().paused);
  // Swapped while paused, so the new output has to take the pause from state that outlives the old
  // one.
  AudioSystem::UseNullBackend(world);
  EXPECT_TRUE(world.Service<AudioPlayback>().paused) << "a new output starts paused too";
  AudioListener::SetPause(false);
  EXPECT_FALSE(world.Service<AudioPlayback>().paused);

  AudioListener::SetVolume(3);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f) << "clamped";
}

TEST_F(AudioListenerTest, EachWorldHasItsOwnPauseAndListener) {
  World other("other");
  {
    // While the scope lives, static calls such as SetPause act on the other world; after the
    // closing brace they mean the fixture's world again.
    World::Scope scope(other);
    other.CreateGameObject("Camera")->AddComponent<AudioListener>();
    AudioListener::SetPause(true);
  }
  EXPECT_FALSE(AudioListener::Pause());
  EXPECT_EQ(AudioListener::Active(world), nullptr);
  EXPECT_TRUE(other.Service<AudioPlayback>().paused);
  EXPECT_FALSE(world.Service<AudioPlayback>().paused);
}

}  // namespace
}  // namespace corvel::test
