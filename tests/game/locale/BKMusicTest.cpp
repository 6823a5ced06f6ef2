// The audio service: the two stored volumes (defaults, persistence, re-read on every access),
// the music following its volume at once, and interface sounds cut after one second of real time.

#include "LocaleFixture.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "game/locale/BKMusic.h"

namespace corvel::test {
namespace {

namespace fs = std::filesystem;

// Tests here watch the list of plays kept by the world's audio playback: a play is appended when a
// sound starts and stays in the list after it stops, so an index taken once remains valid for
// later checks.
class BKMusicTest : public LocaleFixture {
protected:
  // The service as the title scene has it: the music clip, looping and playing on wake.
  BKMusic* Service(World& w = *World::Current()) {
    GameObject* go = w.CreateGameObject("Audio");
    // Kept inactive while it is put together, so that the source has its clip and loop flag before
    // either component wakes and the music starts.
    go->SetActive(false);
    auto* music = go->AddComponent<AudioSource>();
    music->clip = "Sounds/Music";
    music->loop = true;
    auto* service = go->AddComponent<BKMusic>();
    go->SetActive(true);
    return service;
  }
  // The music is the first play as long as it started before any interface sound. The list must
  // not be empty.
  const AudioPlay& Music() { return Plays().front(); }
};

TEST_F(BKMusicTest, AFreshInstallPlaysMusicAndSoundsAtFullVolumeAndStoresBoth) {
  PreferenceStore& prefs = UsePreferences();
  BKMusic* service = Service();
  EXPECT_EQ(BKMusic::Instance(), service);
  // The service moves its object to the persistent scene, so the music is not lost when a scene is
  // unloaded.
  EXPECT_EQ(service->gameObject().GetScene(), &world.Scenes().PersistentScene());
  EXPECT_EQ(service->bkSource.Get(), service->GetComponent<AudioSource>());
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_TRUE(Music().playing);
  EXPECT_TRUE(Music().loop);
  EXPECT_FLOAT_EQ(Music().volume, 1.0f);
  // The defaults are written to the store on the first run, not just returned.
  EXPECT_TRUE(prefs.HasKey("GameMusicValue"));
  EXPECT_TRUE(prefs.HasKey("GameSoundValue"));
  EXPECT_FLOAT_EQ(prefs.GetFloat("GameMusicValue"), 1.0f);
  EXPECT_FLOAT_EQ(prefs.GetFloat("GameSoundValue"), 1.0f);
  service->PlayerSound("Sounds/Button");
  EXPECT_FLOAT_EQ(Plays().back().volume, 1.0f);
}

// Two worlds in turn stand for two runs of the game and share nothing but the file. The first must
// close its store before the second opens it, which the inner block ensures.
TEST_F(BKMusicTest, VolumesSurviveARestartOfTheGame) {
  char pattern[] = "/tmp/corvel-bkmusic-XXXXXX";
  // mkdtemp replaces the X characters in the buffer itself, so the path can only be built
  // afterwards.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/preferences.db";
  {
    // Declared before the world, so it is destroyed after it.
    auto store = PreferenceStore::Open(path);
    ASSERT_TRUE(store->IsPersistent());
    World run("first run");
    // Makes this world the current one for the service's static access; at the end of the block
    // the fixture's world is current again.
    World::Scope scope(run);
    RegisterGameComponents(run.Registry());
    run.SetPreferences(store.get());
    BKMusic* service = Service(run);
    service->ChangeMusicValue(0.25f);
    service->ChangeSoundValue(0.5f);
    run.Shutdown();
    run.SetPreferences(nullptr);
  }
  auto store = PreferenceStore::Open(path);
  world.SetPreferences(store.get());
  BKMusic* service = Service();
  EXPECT_FLOAT_EQ(service->MusicValue(), 0.25f);
  EXPECT_FLOAT_EQ(service->SoundValue(), 0.5f);
  EXPECT_FLOAT_EQ(Music().volume, 0.25f) << "the music starts at the stored volume";
  service->PlayerSound("Sounds/Button");
  EXPECT_FLOAT_EQ(Plays().back().volume, 0.5f);
  // The fixture's world outlives this local store, so it is shut down and detached before the
  // store is closed and its folder removed.
  world.Shutdown();
  world.SetPreferences(nullptr);
  store.reset();
  fs::remove_all(pattern);
}

TEST_F(BKMusicTest, TheMusicVolumeChangesThePlayingMusicAtOnceAndTheSoundVolumeTheNextSound) {
  PreferenceStore& prefs = UsePreferences();
  BKMusic* service = Service();
  // This click is play 1, after the music at 0. It starts at volume 1 and is checked again after
  // the volume has changed.
  service->PlayerSound("Sounds/Button");
  service->ChangeMusicValue(0.4f);
  EXPECT_FLOAT_EQ(Music().volume, 0.4f);
  EXPECT_TRUE(Music().playing);
  EXPECT_FLOAT_EQ(prefs.GetFloat("GameMusicValue"), 0.4f) << "written through";

  service->ChangeSoundValue(0);
  EXPECT_FLOAT_EQ(prefs.GetFloat("GameSoundValue"), 0.0f);
  service->PlayerSound("Sounds/Button");
  EXPECT_FLOAT_EQ(Plays().back().volume, 0.0f) << "the next click is silent";
  EXPECT_FLOAT_EQ(Plays()[1].volume, 1.0f) << "a click already playing keeps its volume";
  Frames(1);
  EXPECT_FLOAT_EQ(Plays()[1].volume, 1.0f);

  // Written past the service, so only a fresh read at the next sound can pick it up.
  prefs.SetFloat("GameSoundValue", 0.3f);  // the settings of another screen, say
  service->PlayerSound("Sounds/Win");
  EXPECT_FLOAT_EQ(Plays().back().volume, 0.3f) << "read from storage at every sound";
  EXPECT_FLOAT_EQ(service->soundValue, 0.3f);
}

// With scaled time, a scale of 0 would never end the sound and a scale of 3 would end it after
// about 0.33 s. Both would fail the checks at 0.9 s and 1.1 s, which stay clear of the exact
// second and its rounding.
TEST_F(BKMusicTest, AnInterfaceSoundIsCutAfterOneSecondOfRealTimeWhateverTheTimeScale) {
  UsePreferences();
  BKMusic* service = Service();
  // Longer than the cut, so the sound cannot have ended by itself at 1.1 s.
  world.Service<AudioPlayback>().clipLengths["Sounds/Win"] = 2.5f;
  for (float scale : {1.0f, 0.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    world.Time().SetTimeScale(scale);
    service->PlayerSound("Sounds/Win");
    const size_t mine = Plays().size() - 1;
    EXPECT_EQ(Plays()[mine].clip, "Sounds/Win");
    Frames(9, 0.1f);
    EXPECT_TRUE(Plays()[mine].playing) << "0.9 s";
    Frames(2, 0.1f);
    EXPECT_FALSE(Plays()[mine].playing) << "1.1 s";
    EXPECT_EQ(world.Find("UI sound"), nullptr) << "its object is gone";
  }
  EXPECT_TRUE(Music().playing) << "the music is no interface sound";
}

TEST_F(BKMusicTest, InterfaceSoundsOverlap) {
  UsePreferences();
  BKMusic* service = Service();
  service->PlayerSound("Sounds/Button");
  Frames(5, 0.1f);
  service->PlayerSound("Sounds/Button");
  // The music and two clicks: a new sound does not replace the one before.
  ASSERT_EQ(Plays().size(), 3u);
  EXPECT_TRUE(Plays()[1].playing && Plays()[2].playing);
  // Now 1.1 s after the first click and 0.6 s after the second, so each is cut by its own clock.
  Frames(6, 0.1f);
  EXPECT_FALSE(Plays()[1].playing);
  EXPECT_TRUE(Plays()[2].playing);
}

TEST_F(BKMusicTest, PlayAndSetIsOpenDriveTheMusicSource) {
  UsePreferences();
  GameObject* go = world.CreateGameObject("Audio");
  go->SetActive(false);
  auto* music = go->AddComponent<AudioSource>();
  music->clip = "Sounds/Music";
  music->playOnAwake = false;
  auto* service = go->AddComponent<BKMusic>();
  go->SetActive(true);
  EXPECT_TRUE(Plays().empty());
  service->Play();
  ASSERT_EQ(Plays().size(), 1u);
  // Closing silences the source through its gain; the play goes on, so opening it again does not
  // restart the music.
  service->SetIsOpen(false);
  Frames(1);
  EXPECT_FLOAT_EQ(Music().gain, 0.0f);
  EXPECT_TRUE(Music().playing);
  service->SetIsOpen(true);
  Frames(1);
  EXPECT_FLOAT_EQ(Music().gain, 1.0f);
}

TEST_F(BKMusicTest, WithoutAStoreTheLastValuesAreKeptAndALaterServiceTakesTheSlot) {
  BKMusic* first = Service();
  EXPECT_FLOAT_EQ(first->MusicValue(), 1.0f);
  first->ChangeSoundValue(0.6f);
  EXPECT_FLOAT_EQ(first->SoundValue(), 0.6f);
  BKMusic* second = Service();
  EXPECT_EQ(BKMusic::Instance(), second);
  // The first service is still alive, but the slot does not fall back to it.
  world.Destroy(&second->gameObject());
  Frames(1);
  EXPECT_EQ(BKMusic::Instance(), nullptr) << "an empty slot, not a dangling one";
}

TEST_F(BKMusicTest, AServiceWithoutAnAudioSourceStillKeepsTheVolumes) {
  PreferenceStore& prefs = UsePreferences();
  prefs.SetFloat("GameMusicValue", 0.7f);
  GameObject* go = world.CreateGameObject("Bare");
  auto* service = go->AddComponent<BKMusic>();
  // With no source on the object the field stays empty, and the calls below must cope with that
  // while the volume is still stored.
  EXPECT_FALSE(service->bkSource);
  service->ChangeMusicValue(0.2f);
  service->Play();
  service->SetIsOpen(false);
  EXPECT_FLOAT_EQ(prefs.GetFloat("GameMusicValue"), 0.2f);
  EXPECT_TRUE(Plays().empty());
}

}  // namespace
}  // namespace corvel::test
