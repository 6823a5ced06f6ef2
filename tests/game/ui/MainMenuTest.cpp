// The menu's pages as the menu scene holds them (the repository's own templates under the real
// managers): the level and character lists' layout and advert markers, unlocking by a rewarded
// video through the desktop host, the saved characters and their stored keys, and the single
// player start.

#include <string>

#include "ScreensFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"
#include "game/characters/CharacterMotor.h"
#include "game/core/CharacterManager.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/locale/LanguageManager.h"
#include "game/match/GameNetwork.h"
#include "game/ui/CharacterBadge.h"
#include "game/ui/CharacterCreatorCanvas.h"
#include "game/ui/GUICharacterPreset.h"
#include "game/ui/GUICharacterPresetLoader.h"
#include "game/ui/GUILevelPresetSelector.h"
#include "game/ui/GUILevelPresetsLoader.h"
#include "game/ui/MainMenuManager.h"

namespace corvel::test {
namespace {

class MainMenuTest : public ScreensFixture {
protected:
  // The managers and the menu's canvas, as the title and menu scenes make them.
  MainMenuManager& Menu() {
    // Built on the first call and reused for the rest of the test. Some tests call Menu() as a
    // bare statement just to force this, because the managers reached through Corvel::Get() come
    // from the template instantiated here.
    if (!managers_) {
      managers_ = world.Instantiate(*world.LoadTemplate("templates/Managers.json"));
      world.CreateGameObject("PreviewSpot");
      menuCanvas_ = world.Instantiate(*world.LoadTemplate("ui/MainMenuCanvas.json"));
      Frames(1);
    }
    return *menuCanvas_->GetComponent<MainMenuManager>();
  }

  // Opens a page and lets its lists start.
  GameObject& Page(const std::string& name) {
    // Goes through the menu's own opening, so this changes the current page and its history. A
    // test that cares where "back" leads must open its pages in the right order.
    Menu().OpenPanelByName(name);
    Frames(2);
    return Menu().Find(name)->gameObject();
  }

  // Opens the page first, then collects its entries in child order, which the tests use as the
  // list index. The pointers are good only until the list is built again.
  template <class T>
  std::vector<T*> Entries(const std::string& page) {
    std::vector<T*> out;
    for (T* e : Page(page).GetComponentsInChildren<T>()) out.push_back(e);
    return out;
  }

  static Vector2 At(const Component& c) { return RectTransform::Of(c.gameObject())->anchoredPosition; }

  GameObject* managers_ = nullptr;
  GameObject* menuCanvas_ = nullptr;
};

TEST_F(MainMenuTest, TheLevelListStacksItsEntriesAndCoversOnlyTheLevelsStillLocked) {
  // Each flag clears one marker: "doublematch" the one on entry 1, "sandbox" the one on entry 2.
  // Entries 0 and 3 are unmarked in all four combinations, so a marker there would be an error
  // whatever is stored.
  const struct {
    bool sandbox, team;
    bool marked[4];  // battle royale, team deathmatch, sandbox, test level
  } cases[] = {
      {false, false, {false, true, true, false}},
      {true, false, {false, true, false, false}},
      {false, true, {false, false, true, false}},
      {true, true, {false, false, false, false}},
  };
  GameObject& page = Page("LevelSelect");
  auto* loader = page.GetComponent<GUILevelPresetsLoader>();
  for (const auto& c : cases) {
    SCOPED_TRACE(Str("sandbox ", c.sandbox, " team ", c.team));
    preferences->SetInt("sandbox", c.sandbox);
    preferences->SetInt("doublematch", c.team);
    loader->Start();  // the list made again, as a new menu makes it
    Frames(1);
    // Fetched anew each round, since running Start again replaces the entries. Finding exactly
    // four also shows that those of the round before are gone and did not pile up.
    const auto entries = page.GetComponentsInChildren<GUILevelPresetSelector>();
    ASSERT_EQ(entries.size(), 4u);
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i]->Index, static_cast<int>(i));
      // Rows go down from the top, so y is negative: entry 3 sits at -339.
      EXPECT_EQ(At(*entries[i]), Vector2(5, -113.0f * static_cast<float>(i))) << "108 high, a gap of 5";
      EXPECT_EQ(entries[i]->Ad->ActiveSelf(), c.marked[i]) << entries[i]->Level->LevelName;
    }
    // The gap is counted after the last entry too: 4 * 113 = 452, not 447.
    EXPECT_FLOAT_EQ(loader->Canvas->sizeDelta.y, 4 * 113.0f);
    EXPECT_EQ(entries[1]->Name->text, "Team Deathmatch");
  }
}

TEST_F(MainMenuTest, ChoosingALevelRemembersItAcrossRunsAndGoesBack) {
  EXPECT_EQ(Menu().SceneStart, 0) << "nothing stored: the first level";
  // Opened only to become the page before the level list, which is where Select must return to.
  Page("EnterWorld");
  const auto levels = Entries<GUILevelPresetSelector>("LevelSelect");
  levels[2]->Select();
  Frames(1);
  EXPECT_EQ(Menu().SceneStart, 2);
  // The default of -1 keeps a missing key apart from a stored level 0.
  EXPECT_EQ(preferences->GetInt("StartScene", -1), 2);
  EXPECT_TRUE(Menu().IsPanelOpened("EnterWorld")) << "back where the list was opened from";
  EXPECT_EQ(Menu().LevelName->text, "Sandbox");
}

TEST_F(MainMenuTest, TheCharacterRowIsCentredWhenItFitsAndStartsAtTheLeftWhenItDoesNot) {
  const auto entries = Entries<GUICharacterPreset>("Characters");
  const int count = static_cast<int>(Corvel::Get().characterManager->CharacterPresets.size());
  ASSERT_EQ(static_cast<int>(entries.size()), count);
  auto* loader = Menu().Find("Characters")->GetComponent<GUICharacterPresetLoader>();
  const float total = 175.0f * count;  // 170 wide, a gap of 5
  // The view is 960 wide, and what the row leaves over is split between both sides. Four
  // characters, for example, take 700 and leave a margin of 130.
  const float margin = (960 - total) / 2;
  // Positions are those of the entries' centres, hence the 85, half of 170. With four characters
  // the first stands at 130 + 85 = 215 and the second at 390.
  for (int i = 0; i < count; ++i) EXPECT_EQ(At(*entries[i]), Vector2(margin + 175.0f * i + 85, 5));
  EXPECT_FLOAT_EQ(loader->Canvas->sizeDelta.x, 960);
  EXPECT_EQ(entries[0]->Name->text, "Ranger");
  EXPECT_FALSE(entries[0]->Ad->ActiveSelf()) << "the first two are free";
  EXPECT_FALSE(entries[1]->Ad->ActiveSelf());
  EXPECT_TRUE(entries[2]->Ad->ActiveSelf());

  // Narrower than the row, so centring would give a negative margin and push the first entry out
  // past the left edge. The margin must drop to zero and the canvas grow to the row's width
  // instead of the view's.
  loader->View->sizeDelta.x = 400;
  loader->Start();
  Frames(1);
  // Start has made the row again, so the entries collected above must not be used from here on.
  const auto narrow = Menu().Find("Characters")->gameObject().GetComponentsInChildren<GUICharacterPreset>();
  ASSERT_EQ(static_cast<int>(narrow.size()), count);
  EXPECT_EQ(At(*narrow[0]), Vector2(85, 5)) << "wider than the view: from the left edge";
  EXPECT_FLOAT_EQ(loader->Canvas->sizeDelta.x, total);

  narrow[3]->Hover();
  EXPECT_EQ(loader->Description->text, Corvel::Get().characterManager->CharacterPresets[3].Description);
}

TEST_F(MainMenuTest, AVideoUnlocksOnlyWhenWatchedToTheEnd) {
  Menu();
  // Both lists are collected before the table is built, and opening Characters hides the level
  // page. The table relies on entries staying alive while their page is closed.
  const auto levels = Entries<GUILevelPresetSelector>("LevelSelect");
  const auto characters = Entries<GUICharacterPreset>("Characters");
  // The cases share one preference store and run in order. For the team level and character 2 the
  // skipped video comes first, while nothing is stored yet, and the watched one follows. The last
  // case borrows entry 3 and gives it index 5: the success text appears, but no key is stored and
  // the marker stays.
  const struct {
    const char* what;
    Component* entry;
    int index;  // a character entry's index, -1 for a level
    bool watched;
    Language language;
    const char* key;  // what is stored, or null
    const char* alert;
  } cases[] = {
      {"sandbox", levels[2], -1, true, Language::English, "sandbox", " Unlocked for successfully"},
      {"team level", levels[1], -1, false, Language::Chinese, nullptr, "完整观看视频获取奖励"},
      {"team level", levels[1], -1, true, Language::Chinese, "doublematch", "解锁成功"},
      {"character 2", characters[2], 2, false, Language::English, nullptr, "Watch videos to earn rewards"},
      {"character 2", characters[2], 2, true, Language::English, "Character2", " Unlocked for successfully"},
      {"character 5", characters[3], 5, true, Language::English, nullptr, " Unlocked for successfully"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Str(c.what, c.watched ? " watched" : " skipped"));
    LanguageManager::SetLanguageOverride(world, c.language);
    // Matters only for cases without a key, where Character5 must still hold this value
    // afterwards.
    const auto before = preferences->GetInt(c.key ? c.key : "Character5", 0);
    auto* level = dynamic_cast<GUILevelPresetSelector*>(c.entry);
    auto* character = dynamic_cast<GUICharacterPreset*>(c.entry);
    // The stored key is made from this index, not from the entry's place in the row: index 2 gives
    // "Character2".
    if (character) character->Index = c.index;
    // The entries are on two different pages, so the right one has to be open before its button is
    // pressed.
    Menu().OpenPanelByName(level ? "LevelSelect" : "Characters");
    Frames(1);
    GameObject* ad = level ? level->Ad.Get() : character->Ad.Get();
    // Shown again whatever an earlier case left, so that a hidden marker at the end can only come
    // from this video.
    ad->SetActive(true);
    Button* video = level ? level->videoButton.Get() : character->videoButton.Get();
    video->Press();
    ASSERT_TRUE(host->Video().open);
    EXPECT_EQ(host->Video().placement, "unLock");
    // Both ways end the video, but only finishing it counts as watched. Closing it early must
    // bring the other toast and leave the marker.
    if (c.watched) host->FinishVideo();
    else host->CloseVideo();
    Frames(1);
    ASSERT_FALSE(host->Toasts().empty());
    EXPECT_EQ(host->Toasts().back().text, c.alert);
    if (c.key) EXPECT_EQ(preferences->GetInt(c.key, 0), 1);
    else EXPECT_EQ(preferences->GetInt("Character5", 0), before) << "nothing stored";
    EXPECT_EQ(ad->ActiveSelf(), c.key == nullptr) << "the marker goes only with the unlock";
    RealSeconds(3);
  }
}

TEST_F(MainMenuTest, SavedCharactersAreCreatedRenamedRedressedAndDeletedUnderTheirKeys) {
  Menu();
  CharacterCreatorCanvas& creator = *Menu().characterCreator;
  EXPECT_FALSE(creator.characterPreviewer) << "no characters, nothing to show";
  EXPECT_TRUE(creator.emptyHint->ActiveSelf());

  // The preset is chosen first and the name given second; CreateCharacter then saves both under a
  // new key.
  creator.SelectCreateCharacter(1);
  creator.CreateCharacter("Mira");
  Frames(1);
  const std::string key = creator.characterLoaded.CharacterKey;
  ASSERT_FALSE(key.empty());
  // The stored list has a comma in front of even the first key, so code that splits it gets an
  // empty first part.
  EXPECT_EQ(preferences->GetString("CHARACTERS"), "," + key);
  EXPECT_EQ(preferences->GetString("CHARACTER_" + key), "Mira");
  EXPECT_EQ(preferences->GetInt("CharacterIndex_" + key, -1), 1);
  EXPECT_TRUE(Menu().IsPanelOpened("Home"));
  EXPECT_EQ(creator.loadedName->text, "Mira · Medic");
  ASSERT_TRUE(creator.characterPreviewer);
  auto* motor = creator.characterPreviewer->GetComponent<CharacterMotor>();
  ASSERT_NE(motor, nullptr);
  EXPECT_FALSE(motor->Enabled()) << "the preview stands still";
  // One child means one badge for one saved character.
  EXPECT_EQ(creator.Canvas->transform().ChildCount(), 1);

  creator.RenameCharacter("");
  EXPECT_EQ(preferences->GetString("CHARACTER_" + key), "Mira") << "an empty name changes nothing";
  creator.RenameCharacter("Nadia");
  // Renaming and changing the preset write to separate keys, so each must leave the other's value
  // alone. The character's own key stays the same through both.
  creator.ChangeCharacter(3);
  Frames(1);
  EXPECT_EQ(preferences->GetString("CHARACTER_" + key), "Nadia");
  EXPECT_EQ(preferences->GetInt("CharacterIndex_" + key, -1), 3);

  creator.SelectCreateCharacter(0);
  creator.CreateCharacter("Oskar");
  Frames(1);
  ASSERT_EQ(creator.Characters.size(), 2u);
  EXPECT_EQ(creator.characterLoaded.PlayerName, "Oskar") << "the new one is shown";
  // Badges follow the order of creation, not the selection: Nadia is still first although Oskar is
  // the one shown.
  const auto badges = creator.Canvas->gameObject().GetComponentsInChildren<CharacterBadge>();
  ASSERT_EQ(badges.size(), 2u);
  EXPECT_EQ(At(*badges[1]), Vector2(5, -81)) << "76 high, a gap of 5";
  EXPECT_EQ(badges[0]->GUIName->text, "Nadia");
  EXPECT_EQ(badges[0]->GUIType->text, "Hunter");

  // Playing a character that is not the selected one must hand its own name and preset to the
  // managers, so Nadia and 3 are expected here rather than Oskar and 0.
  badges[0]->PlayThisCharacter();
  Frames(1);
  EXPECT_TRUE(Menu().IsPanelOpened("EnterWorld"));
  EXPECT_EQ(Corvel::Get().gameManager->UserName, "Nadia");
  EXPECT_EQ(Corvel::Get().characterManager->CharacterIndex, 3);

  // Removes both of the character's keys as well as its entry. Oskar, who was second, moves up to
  // index 0.
  badges[0]->Delete();
  Frames(1);
  EXPECT_FALSE(preferences->HasKey("CHARACTER_" + key));
  EXPECT_FALSE(preferences->HasKey("CharacterIndex_" + key));
  ASSERT_EQ(creator.Characters.size(), 1u);
  EXPECT_EQ(creator.Characters[0].PlayerName, "Oskar");

  // A stored selection past the list is clamped.
  preferences->SetInt("INDEX_CRE_CHAR", 7);
  // One character is left, so the stored 7 has to come down to 0, and the character at that index
  // is the one loaded.
  creator.Setup();
  creator.LoadCharacters();
  EXPECT_EQ(creator.indexCharacter, 0);
  EXPECT_EQ(creator.characterLoaded.PlayerName, "Oskar");
}

TEST_F(MainMenuTest, PlayingAloneAssignsExactlyOnePlayerOnTeamZeroAndStarts) {
  Menu();
  // Set before the start, because the waiting player's entry is expected to carry this id.
  Corvel::Get().gameManager->UserID = "device-1";
  Menu().characterCreator->SelectCreateCharacter(2);
  Menu().characterCreator->CreateCharacter("Mira");
  GameNetwork& session = *Corvel::Get().gameNetwork;
  // The level is picked before starting; 3 is the last entry of the level list.
  Menu().LevelSelected(3);
  Menu().StartSinglePlayer();
  EXPECT_EQ(CountLogs("Menu select > Single Game"), 1);
  ASSERT_TRUE(session.IsServerActive());
  ASSERT_EQ(session.playerWaitingSpawn.size(), 1u);
  const PlayerSpawnInfo& player = session.playerWaitingSpawn[0];
  EXPECT_EQ(player.UserID, "device-1");
  EXPECT_EQ(player.PlayerName, "Mira");
  EXPECT_EQ(player.CharacterIndex, 2);
  EXPECT_EQ(player.PlayerTeam, 0);
  EXPECT_TRUE(session.startingServer) << "the countdown runs at once";
  EXPECT_EQ(session.networkPort, 7777) << "the session's own port is kept for others' matches";
  // The start brought up a real host, so it is stopped here and given a frame before the fixture
  // goes away.
  session.StopHost();
  Frames(1);
}

}  // namespace
}  // namespace corvel::test
