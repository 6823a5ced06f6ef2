// Choosing and creating characters: the saved index is clamped to the presets, the game manager
// takes the chosen identity, and creation fails cleanly while something it needs is missing.

#include "CoreFixture.h"

#include "game/core/CharacterManager.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"

namespace corvel::test {
namespace {

// Puts a CharacterManager and a GameManager on one object and registers both with Corvel, the
// shared access point that some tests later clear or switch. Tests drive selection and creation,
// then compare the manager's own fields, the name and key held by the game manager, and the
// captured log lines.
class CharacterManagerTest : public CoreFixture {
protected:
  CharacterManagerTest() {
    GameObject* holder = world.CreateGameObject("Managers");
    characters = holder->AddComponent<CharacterManager>();
    game = holder->AddComponent<GameManager>();
    Corvel::Get().gameManager = game;
    Corvel::Get().characterManager = characters;
    // Setup may log lines of its own; dropping them lets tests compare the whole log.
    logs.clear();
  }

  // Presets with distinct stand-in templates.
  void AddPresets(int count) {
    for (int i = 0; i < count; ++i) {
      CharacterPreset preset;
      preset.Name = Str("hero ", i);
      // Each preset gets its own object, so comparing pointers shows which preset was chosen.
      preset.CharacterPrefab = world.CreateGameObject(Str("prefab ", i));
      characters->CharacterPresets.push_back(preset);
    }
  }

  // Keeps the order of logging and skips other levels, so a warning would not show up in these
  // comparisons.
  std::vector<std::string> InfoLines() const {
    std::vector<std::string> out;
    for (const auto& e : logs)
      if (e.level == LogLevel::Info) out.push_back(e.message);
    return out;
  }

  CharacterManager* characters = nullptr;
  GameManager* game = nullptr;
};

TEST_F(CharacterManagerTest, SetCharacterClampsTheSavedIndexAndLogsTheRequestedOne) {
  AddPresets(4);
  // With four presets the valid indexes are 0 to 3: 7 and 4 (the first past the end) become 3, -2
  // becomes 0, and 1 stays.
  const struct {
    int saved;
    int chosen;
  } cases[] = {{7, 3}, {-2, 0}, {4, 3}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    logs.clear();
    characters->SelectedCharacter = {Str("Player", c.saved), Str("key-", c.saved), c.saved};
    characters->SetCharacter();
    EXPECT_EQ(characters->CharacterIndex, c.chosen);
    EXPECT_EQ(characters->CharacterSelected.Get(), characters->CharacterPresets[c.chosen].CharacterPrefab.Get());
    EXPECT_EQ(game->UserName, Str("Player", c.saved));
    EXPECT_EQ(game->CharacterKey, Str("key-", c.saved));
    // The whole list is compared, so order counts: a saved 7 must log "index:7" although preset 3
    // is used.
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{Str("index:", c.saved), Str("name:Player", c.saved),
                                                     Str("key:key-", c.saved)}));
  }
}

TEST_F(CharacterManagerTest, SetupCharacterSelectsAndAppliesWithoutLogging) {
  AddPresets(2);
  characters->SetupCharacter({"Dana", "k9", 5});
  // The saved data keeps its 5; only CharacterIndex is clamped, to 1 with two presets.
  EXPECT_EQ(characters->SelectedCharacter, (CharacterSaveData{"Dana", "k9", 5}));
  EXPECT_EQ(characters->CharacterIndex, 1);
  EXPECT_EQ(characters->CharacterSelected.Get(), characters->CharacterPresets[1].CharacterPrefab.Get());
  EXPECT_EQ(game->UserName, "Dana");
  EXPECT_EQ(game->CharacterKey, "k9");
  EXPECT_TRUE(InfoLines().empty());
}

TEST_F(CharacterManagerTest, SetCharacterDoesNothingWithoutPresetsOrGameManager) {
  game->UserName = "Kept";
  game->CharacterKey = "kept-key";
  characters->SelectedCharacter = {"Eve", "e1", 0};
  characters->SetCharacter();  // no presets
  EXPECT_EQ(game->UserName, "Kept");
  EXPECT_EQ(game->CharacterKey, "kept-key");
  EXPECT_FALSE(characters->CharacterSelected);
  EXPECT_TRUE(InfoLines().empty());

  AddPresets(1);
  // Clears only Corvel's reference. The component still exists, so its unchanged name can be read
  // below.
  Corvel::Get().gameManager.Reset();
  characters->SelectedCharacter = {"Eve", "e1", 3};
  characters->SetCharacter();
  EXPECT_EQ(characters->CharacterIndex, 0) << "still clamped";
  EXPECT_FALSE(characters->CharacterSelected);
  EXPECT_EQ(game->UserName, "Kept");
  EXPECT_TRUE(InfoLines().empty());
}

TEST_F(CharacterManagerTest, CreatingFailsCleanlyWhenANameGameManagerOrSaveStoreIsMissing) {
  AddPresets(2);
  characters->SelectCreateCharacter(1);
  // Only the index is filled in; this is the state every failed creation below must leave
  // untouched.
  EXPECT_EQ(characters->characterCreate, (CharacterSaveData{"", "", 1}));
  EXPECT_EQ(characters->SelectedCharacter.CharacterIndex, 1);
  // CharacterKey is left empty, which is why the loop expects "" for it.
  game->UserName = "Kept";

  const struct {
    const char* what;
    std::string name;
    bool withGameManager;
  } cases[] = {
      {"empty name", "", true},
      {"no game manager", "Frank", false},
      {"no save store", "Frank", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned for every case, so the third gets back the manager the second took away.
    Corvel::Get().gameManager = c.withGameManager ? game : nullptr;
    const CreateResult saved = characters->SaveNewCharacter(c.name);
    EXPECT_FALSE(saved.IsSuccess);
    EXPECT_EQ(saved.CharacterKey, "");
    // Runs after the failed save on the same state, so the checks below cover both calls.
    EXPECT_FALSE(characters->CreateCharacter(c.name));
    EXPECT_EQ(game->UserName, "Kept");
    EXPECT_EQ(game->CharacterKey, "");
    EXPECT_EQ(characters->characterCreate, (CharacterSaveData{"", "", 1})) << "nothing changed";
  }
}

}  // namespace
}  // namespace corvel::test
