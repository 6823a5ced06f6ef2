// The null audio output records each one-shot with its object, clip and volume; a source that
// cannot be heard records nothing.

#include "support/WorldFixture.h"

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"

namespace corvel::test {
namespace {

class AudioSourceTest : public WorldFixture {
protected:
  AudioSourceTest() { RegisterAudioComponents(world.Registry()); }
  const std::vector<AudioPlay>& Plays() { return world.Service<AudioPlayback>().plays; }
};

TEST_F(AudioSourceTest, OneShotsAreRecordedInOrderWithTheScaledVolume) {
  auto* source = world.CreateGameObject("Soldier")->AddComponent<AudioSource>();
  source->volume = 0.5f;
  source->pitch = 1.5f;
  source->PlayOneShot("Sounds/Hurt1");
  source->PlayOneShot("Sounds/Hurt2", 0.5f);
  ASSERT_EQ(Plays().size(), 2u);
  EXPECT_EQ(Plays()[0].object, "Soldier");
  EXPECT_EQ(Plays()[0].clip, "Sounds/Hurt1");
  EXPECT_FLOAT_EQ(Plays()[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(Plays()[0].pitch, 1.5f);
  EXPECT_EQ(Plays()[1].clip, "Sounds/Hurt2");
  EXPECT_FLOAT_EQ(Plays()[1].volume, 0.25f);
}

TEST_F(AudioSourceTest, ADisabledOrInactiveSourcePlaysNothing) {
  GameObject* go = world.CreateGameObject("Radio");
  auto* source = go->AddComponent<AudioSource>();
  source->SetEnabled(false);
  source->PlayOneShot("Sounds/Beep");
  source->SetEnabled(true);
  go->SetActive(false);
  source->PlayOneShot("Sounds/Beep");
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(CountLogs("not played", LogLevel::Warning), 2);
}

}  // namespace
}  // namespace corvel::test
