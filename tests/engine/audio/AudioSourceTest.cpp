// Audio sources through the null output: what starts, how loud, and when it ends. A source that
// cannot be heard records nothing.

#include "support/WorldFixture.h"

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"

namespace corvel::test {
namespace {

// No sound is heard here: starting one appends an AudioPlay to the world's AudioPlayback, and the
// tests read its clip, volume, gain and playing flag back. Records stand in the order the sounds
// started, and an ended one stays in the list with playing false until the list is trimmed or
// cleared, so an index names a particular start. Some changes reach a record at once and others
// when a frame is stepped, so the Frames calls before an expectation are part of what is tested.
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
  // The one-shot's scale multiplies the source's volume: 0.5 × 0.5 = 0.25, while the first shot,
  // given no scale, keeps 0.5.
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
  // One warning for the disabled component and one for the inactive object: both refusals are
  // logged, not silent.
  EXPECT_EQ(CountLogs("not played", LogLevel::Warning), 2);
}

TEST_F(AudioSourceTest, PlayReplacesTheSourcesClipAndStopEndsItWithEveryOneShot) {
  auto* source = world.CreateGameObject("Radio")->AddComponent<AudioSource>();
  source->clip = "Sounds/Music";
  source->loop = true;
  source->Play();
  source->PlayOneShot("Sounds/Beep");
  EXPECT_TRUE(source->IsPlaying());
  source->Play();  // from the start: the first play ends, the one-shot goes on
  // Two plays and a one-shot make three records: 0 is the music that was replaced, 1 the beep, 2
  // the music started again.
  ASSERT_EQ(Plays().size(), 3u);
  EXPECT_TRUE(Plays()[0].loop);
  EXPECT_FALSE(Plays()[0].playing);
  EXPECT_TRUE(Plays()[1].playing);
  EXPECT_TRUE(Plays()[2].playing);
  EXPECT_FALSE(Plays()[1].loop) << "one-shots never loop";

  // Stop reaches further than a second Play does: it also ends the beep, which the restart left
  // running.
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  for (const AudioPlay& p : Plays()) EXPECT_FALSE(p.playing) << p.clip;
}

TEST_F(AudioSourceTest, TheTemplateClipPlaysWhenEnabledAndStopsWithTheSourceOrItsObject) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> end;
    int frames;  // before the end is visible
  };
  // Deactivating and disabling end the sound within the call, hence 0 frames; Destroy is given one
  // frame to take effect.
  const Case cases[] = {
      {"object deactivated", [](GameObject& go) { go.SetActive(false); }, 0},
      {"source disabled", [](GameObject& go) { go.GetComponent<AudioSource>()->SetEnabled(false); }, 0},
      {"object destroyed", [this](GameObject& go) { world.Destroy(&go); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the records of the case before, so index 0 is this case's jukebox.
    world.Service<AudioPlayback>().plays.clear();
    GameObject* go = world.CreateGameObject("Jukebox");
    // The object is inactive while the source is set up, so the clip is already there when
    // activation starts it.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = "Sounds/Music";
    source->loop = true;
    go->SetActive(true);  // playOnAwake is on by default
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_TRUE(Plays()[0].playing);
    c.end(*go);
    Frames(c.frames);
    EXPECT_FALSE(Plays()[0].playing);
  }
  // Enabled again, it starts over.
  GameObject* go = world.CreateGameObject("Jukebox");
  auto* source = go->AddComponent<AudioSource>();
  source->clip = "Sounds/Music";
  // This source joined an active object before it had a clip; switching it off and on gives it a
  // new enable with the clip in place.
  source->SetEnabled(false);
  source->SetEnabled(true);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachSoundsThatArePlaying) {
  auto* source = world.CreateGameObject("Radio")->AddComponent<AudioSource>();
  source->clip = "Sounds/Music";
  source->Play();
  source->PlayOneShot("Sounds/Beep", 0.5f);
  source->volume = 0.8f;
  EXPECT_FLOAT_EQ(Plays()[0].volume, 1.0f) << "a plain field change waits for the frame's end";
  Frames(1);
  EXPECT_FLOAT_EQ(Plays()[0].volume, 0.8f);
  // The new source volume is multiplied by the scale given at the start: 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(Plays()[1].volume, 0.4f) << "one-shots keep their scale";
  source->SetVolume(0.2f);
  EXPECT_FLOAT_EQ(Plays()[0].gain, 0.2f) << "SetVolume applies at once";
  source->mute = true;
  Frames(1);
  EXPECT_FLOAT_EQ(Plays()[0].gain, 0.0f);
  // The record keeps the source's level in volume and what comes out in gain, so muting takes gain
  // to 0 while volume stays at 0.2, and unmuting brings gain back to 0.2.
  EXPECT_FLOAT_EQ(Plays()[0].volume, 0.2f) << "muted, not quieter";
  EXPECT_TRUE(Plays()[0].playing);
  source->mute = false;
  Frames(1);
  EXPECT_FLOAT_EQ(Plays()[0].gain, 0.2f);
}

TEST_F(AudioSourceTest, AOneShotAtAPointIsHeardIn3DAndItsObjectGoesWhenTheClipEndsOnRealTime) {
  struct Case {
    const char* name;
    float length;  // 0: unknown to the output
    float timeScale;
    int framesAlive;  // whole frames of 0.1 s it outlives
  };
  const Case cases[] = {
      {"unknown length: gone at the frame's end", 0.0f, 1.0f, 0},
      {"half a second", 0.5f, 1.0f, 4},
      {"half a second while the game is paused", 0.5f, 0.0f, 4},
      {"half a second in slow motion", 0.5f, 0.25f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& record = world.Service<AudioPlayback>();
    record.plays.clear();
    record.clipLengths["Sounds/Blast"] = c.length;
    // Tells real time from game time: at scale 0.25, six frames of 0.1 s are just 0.15 s of game
    // time, yet the half-second clip must have ended by then.
    world.Time().SetTimeScale(c.timeScale);
    AudioSource* shot = AudioSource::PlayClipAtPoint("Sounds/Blast", {3, 0, 4}, 0.7f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->gameObject().transform().Position(), Vector3(3, 0, 4));
    EXPECT_FLOAT_EQ(shot->spatialBlend, 1.0f);
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_EQ(Plays()[0].object, "One shot audio");
    EXPECT_FLOAT_EQ(Plays()[0].volume, 0.7f);
    Frames(c.framesAlive, 0.1f);
    EXPECT_TRUE(Plays()[0].playing);
    // Half a second is five frames of 0.1 s. The checks fall after four and after six, so they do
    // not depend on the exact frame in which the rounding of the sum ends the clip.
    Frames(2, 0.1f);
    EXPECT_FALSE(Plays()[0].playing);
    // The source went with its object, so shot must not be used any more; the object is looked up
    // by name instead.
    EXPECT_EQ(world.Find("One shot audio"), nullptr);
  }
}

TEST_F(AudioSourceTest, ReplacingTheOutputDropsTheOldVoicesWithoutConfusingTheNewOnes) {
  auto* radio = world.CreateGameObject("Radio")->AddComponent<AudioSource>();
  radio->clip = "Sounds/Music";
  radio->Play();
  AudioSystem::UseNullBackend(world);
  EXPECT_FALSE(radio->IsPlaying()) << "the old output's voice is gone";
  auto* other = world.CreateGameObject("Other")->AddComponent<AudioSource>();
  other->PlayOneShot("Sounds/Beep");
  // The radio may still hold the number of its old voice. Numbers are not reused across outputs,
  // as the comparison of the two records below shows, so this cannot hit the beep.
  radio->Stop();  // must not stop the new output's voices
  ASSERT_EQ(Plays().size(), 2u);
  EXPECT_TRUE(Plays()[1].playing);
  EXPECT_NE(Plays()[0].voice, Plays()[1].voice);
  radio->Play();
  EXPECT_TRUE(radio->IsPlaying());
}

TEST_F(AudioSourceTest, ALongSilentRunKeepsABoundedRecordAndNeverLosesWhatStillPlays) {
  auto* music = world.CreateGameObject("Music")->AddComponent<AudioSource>();
  music->clip = "Sounds/Music";
  music->loop = true;
  music->Play();
  auto* gun = world.CreateGameObject("Gun")->AddComponent<AudioSource>();
  // Three times the limit forces trims, and stopping each shot leaves finished records that can be
  // dropped.
  for (size_t i = 0; i < 3 * NullAudioBackend::kMaxRecords; ++i) {
    gun->PlayOneShot("Sounds/Shot");
    gun->Stop();
  }
  EXPECT_LE(Plays().size(), NullAudioBackend::kMaxRecords);
  // The music is the oldest record, so trimming by age alone would lose it first; it must stay at
  // the front because it still plays.
  EXPECT_EQ(Plays().front().clip, "Sounds/Music");
  music->SetVolume(0.5f);
  EXPECT_FLOAT_EQ(Plays().front().volume, 0.5f) << "still reachable after the trims";
  EXPECT_TRUE(music->IsPlaying());

  // One-shots nobody stops (footsteps) never finish without a clock; the oldest of them go.
  auto* feet = world.CreateGameObject("Feet")->AddComponent<AudioSource>();
  for (size_t i = 0; i < 3 * NullAudioBackend::kMaxRecords; ++i) feet->PlayOneShot("Sounds/Step");
  EXPECT_LE(Plays().size(), NullAudioBackend::kMaxRecords);
  EXPECT_EQ(Plays().front().clip, "Sounds/Music");
  EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudioSourceTest, TheSilentOutputPlaysAsManyOneShotsAsAMixerHasChannelsAndKeepsItsLoops) {
  auto* music = world.CreateGameObject("Music")->AddComponent<AudioSource>();
  music->clip = "Sounds/Music";
  music->loop = true;
  music->Play();
  auto* feet = world.CreateGameObject("Feet")->AddComponent<AudioSource>();
  // Ten more than the limit, so ten steps must have been cut off by the end. Record 0 is the
  // music, which makes record 1 the first step.
  const size_t steps = NullAudioBackend::kMaxOneShots + 10;
  for (size_t i = 0; i < steps; ++i) feet->PlayOneShot("Sounds/Step");
  size_t playing = 0;
  for (const AudioPlay& p : Plays()) playing += p.playing && !p.loop ? 1 : 0;
  EXPECT_EQ(playing, NullAudioBackend::kMaxOneShots);
  EXPECT_FALSE(Plays()[1].playing) << "the oldest step gave way";
  EXPECT_TRUE(Plays().back().playing);
  EXPECT_TRUE(music->IsPlaying());
}

}  // namespace
}  // namespace corvel::test
