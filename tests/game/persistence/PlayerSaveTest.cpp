// The player-save service on one device: where a character's level state is stored, the list of
// saved characters, the user identifier made once, the rules by which a saved state is applied,
// and damaged stored values used as far as they read and kept aside.

#include "SaveWorld.h"

#include <regex>

namespace corvel::test {
namespace {

// Runs on the host alone, with no clients. The character and the `GameManager` carry the same user
// and name, which a saved state must match to be applied, and together with the scene they give
// `key`.
class PlayerSaveTest : public ::testing::Test {
protected:
  // Runs `f` in the host's world and passes its result out, so a test can compare what a service
  // call returned.
  template <class F>
  auto In(F&& f) {
    return ItemSession::In(w.host(), std::forward<F>(f));
  }
  void SetUp() override {
    w.Start(0);
    hero = w.s.Spawn("templates/test/starter_survivor.json", -1, {0, 0, 0});
    World::Scope scope(*w.host().world);
    hero->UserID = "U";
    hero->CharacterKey = "K";
    hero->UserName = "Tom";
    Game().UserID = "U";
    Game().UserName = "Tom";
  }
  PreferenceStore& Store() { return w.HostStore(); }
  PlayerSave& Save() { return SaveSession::Save(w.host()); }
  GameManager& Game() { return ItemSession::Game(w.host()); }
  CharacterInventory& Inv() { return *hero->inventory; }
  CharacterLiving& Living() { return *hero->gameObject().GetComponent<CharacterLiving>(); }
  // Counts warnings only; lines logged at another level are checked through `CountLogs` directly.
  int Logged(std::string_view text) { return w.host().CountLogs(text, LogLevel::Warning); }

  SaveSession w;
  CharacterSystem* hero = nullptr;
  const std::string key = "U_nettest_K_Tom";
};

TEST_F(PlayerSaveTest, ACharactersStateLivesUnderItsSaveKeyAndReadsBackWhole) {
  EXPECT_EQ(save_text::SaveKey("U", "Level1", "K", "Tom"), "U_Level1_K_Tom");
  // The numbers 7, 8 and 9 differ so that a swap of food, water and health would show in the
  // checks below.
  PlayerSaveData d{.UID = "U", .ItemData = "CV4,|5,|-1,|0,", .EquipData = "-1,4,", .FPSItemIndex = 0,
                   .PlayerName = "Tom", .CharacterKey = "K", .Position = "1.5,0,-2", .LevelName = "nettest",
                   .Food = 7, .Water = 8, .Health = 9};
  In([&] { Save().WriteData(d); });
  const std::pair<std::string, std::string> texts[] = {
      {"PLAYER_", "U"},       {"NAME_", "Tom"},      {"CHARACTERKEY_", "K"},   {"ITEM_", d.ItemData},
      {"EQUIP_", "-1,4,"},    {"POS", "1.5,0,-2"},   {"LEVELNAME", "nettest"}};
  for (const auto& [prefix, value] : texts) EXPECT_EQ(Store().GetString(prefix + key), value) << prefix;
  const std::pair<std::string, int> numbers[] = {{"FPSINDEX", 0}, {"FOOD", 7}, {"WATER", 8}, {"HEALTH", 9}};
  for (const auto& [prefix, value] : numbers) {
    // A stored 0, as for `FPSINDEX`, has to be told apart from a key that was never written.
    EXPECT_TRUE(Store().HasKey(prefix + key)) << prefix;
    EXPECT_EQ(Store().GetInt(prefix + key), value) << prefix;
  }
  EXPECT_EQ(In([&] { return Save().ReadData(key); }), d);
  // The eleven fields in order: user, name, items, equipment, index of the held item, position,
  // level, food, water, health and character key. Health comes after food and water.
  EXPECT_EQ(In([&] { return Save().GetDataFromLocal(key); }), "U^Tom^CV4,|5,|-1,|0,^-1,4,^0^1.5,0,-2^nettest^7^8^9^K");
}

TEST_F(PlayerSaveTest, ALivingCharacterSavedLocallyComesBackAsItWas) {
  In([&] {
    Inv().SetItemsFromText("CV4,CV2,|25,1,|-1,12,|0,1,");
    Inv().EquipItemByCollector(Inv().Items[1]);
    Inv().ToggleUseEquipped(Inv().Items[1]);
    hero->transform().SetPosition({3, 0.5f, -4.25f});
    hero->HP = 40;
    Living().Hungry = 30;
    Living().Water = 20;
    Save().SavePlayer(*hero);
  });
  // Commits are counted over a second save, because the first one also registers the user in
  // `PLAYERS`. The repeat must not add the user again, so the list stays `U,`.
  const uint64_t commits = Store().Commits();
  In([&] { Save().SavePlayer(*hero); });
  EXPECT_EQ(Store().Commits(), commits + 1) << "the eleven keys are one transaction";
  EXPECT_EQ(Store().GetString("POS" + key), "3,0.5,-4.25");
  // The rifle, entry 1 of the inventory, was equipped and taken into use above, so its index is
  // what is stored.
  EXPECT_EQ(Store().GetInt("FPSINDEX" + key), 1);
  EXPECT_EQ(Store().GetString("PLAYERS"), "U,") << "the user is registered as it saves";

  // Wipes items, place and health so that the values checked below have to come from the store.
  In([&] {
    Inv().RemoveAllItem();
    hero->transform().SetPosition({0, 0, 0});
    hero->HP = 100;
    Save().LoadPlayer(*hero);
  });
  EXPECT_EQ(Inv().GetItemDataText(), "CV4,CV2,|25,1,|-1,12,|0,1,");
  EXPECT_NE(Inv().GetStickerByItemCollector(Inv().Items[1]), nullptr) << "the entry that was held is equipped";
  EXPECT_EQ(hero->transform().Position(), Vector3(3, 0.5f, -4.25f));
  EXPECT_EQ(hero->HP.Get(), 40);
  EXPECT_EQ(Living().Hungry.Get(), 30);
  EXPECT_EQ(Living().Water.Get(), 20);
}

TEST_F(PlayerSaveTest, ASavedStateIsAppliedByItsRules) {
  const std::string starters = "CV4,CV3,|60,1,|-1,-1,|0,1,";
  // Expected values are listed as health, food, water, but the text carries food, water, health:
  // `^1^2^3^K` is expected as 3, 1, 2. A position needs three numbers, so `1,2` leaves the
  // character at 9, 9, 9.
  struct Case {
    const char* what;
    std::string text;
    int hp, food, water;
    std::string items;
    Vector3 at;
  } cases[] = {
      {"health 0 with food is applied as is", "U^Tom^^^0^^nettest^5^0^0^K", 0, 5, 0, starters, {9, 9, 9}},
      {"nothing saved yet: a fresh start", "U^Tom^^^0^^nettest^0^0^0^K", 100, 100, 100, starters, {9, 9, 9}},
      {"three parts leave the starters", "U^Tom^CV2,|1,|-1,^^0^1,2,3^nettest^1^2^3^K", 3, 1, 2, starters, {1, 2, 3}},
      {"saved entries replace the starters", "U^Tom^CV2,|1,|7,|-1,^^0^1,2^nettest^1^2^3^K", 3, 1, 2,
       "CV2,|1,|7,|-1,", {9, 9, 9}},
      {"fewer than eleven fields change nothing", "U^Tom^CV2,|1,|7,|-1,^^0^1,2,3^nettest^1^2^3", 77, 66, 55,
       "CV6,|1,|-1,|-1,", {9, 9, 9}},
      {"another user's save changes nothing", "V^Tom^CV2,|1,|7,|-1,^^0^1,2,3^nettest^1^2^3^K", 77, 66, 55,
       "CV6,|1,|-1,|-1,", {9, 9, 9}},
  };
  // Each case starts from values that no applied state produces, so "changed nothing" can be told
  // from "applied". An accepted state first puts the starters in place of `CV6`, then replaces
  // them if the item text has all four parts.
  for (const Case& c : cases) {
    In([&] {
      Inv().SetItemsFromText("CV6,|1,|-1,|-1,");
      hero->transform().SetPosition({9, 9, 9});
      hero->HP = 77;
      Living().Hungry = 66;
      Living().Water = 55;
      Save().ReceiveDataAndApply(c.text, *hero);
    });
    EXPECT_EQ(hero->HP.Get(), c.hp) << c.what;
    EXPECT_EQ(Living().Hungry.Get(), c.food) << c.what;
    EXPECT_EQ(Living().Water.Get(), c.water) << c.what;
    EXPECT_EQ(Inv().GetItemDataText(), c.items) << c.what;
    EXPECT_EQ(hero->transform().Position(), c.at) << c.what;
  }
}

TEST_F(PlayerSaveTest, SavedCharactersAreListedInOrderAndRemovedWithTheirState) {
  const CreateResult a = In([&] { return Save().CreateCharacter({"Anna", "", 2}); });
  const CreateResult b = In([&] { return Save().CreateCharacter({"Ben", "", 0}); });
  ASSERT_TRUE(a.IsSuccess && b.IsSuccess);
  EXPECT_NE(a.CharacterKey, b.CharacterKey);
  // Each key is added with a comma before it, so the list starts with one, unlike `PLAYERS`, where
  // the comma follows.
  EXPECT_EQ(Store().GetString("CHARACTERS"), Str(",", a.CharacterKey, ",", b.CharacterKey));
  Store().SetString("CHARACTERS", Store().GetString("CHARACTERS") + ",nameless");
  const std::vector<CharacterSaveData> listed = In([&] { return Save().LoadAllCharacters(); });
  EXPECT_EQ(listed, (std::vector<CharacterSaveData>{{"Anna", a.CharacterKey, 2}, {"Ben", b.CharacterKey, 0}}))
      << "a key without a name entry is not listed";

  In([&] {
    // `SaveCharacter` only adds and `UpdateCharacter` only changes what exists; each returns false
    // in the other's case.
    EXPECT_FALSE(Save().SaveCharacter({"Other", a.CharacterKey, 1})) << "an existing character is not overwritten";
    EXPECT_TRUE(Save().UpdateCharacter({"Anne", a.CharacterKey, 1}));
    EXPECT_FALSE(Save().UpdateCharacter({"Nobody", "missing", 1}));
  });
  EXPECT_EQ(In([&] { return Save().LoadCharacter(a.CharacterKey); }), (CharacterSaveData{"Anne", a.CharacterKey, 1}));

  // The level state's key contains the character's name, so it has to be built with the new name,
  // Anne, to match the one passed to `RemoveCharacter`.
  const std::string aKey = Str("U_nettest_", a.CharacterKey, "_Anne");
  Store().SetString("ITEM_" + aKey, "CV4,|5,|-1,|-1,");
  In([&] { Save().RemoveCharacter({"Anne", a.CharacterKey, 1}); });
  EXPECT_EQ(Store().GetString("CHARACTERS"), Str(",", b.CharacterKey, ",nameless"));
  EXPECT_FALSE(Store().HasKey("CHARACTER_" + a.CharacterKey));
  EXPECT_FALSE(Store().HasKey("CharacterIndex_" + a.CharacterKey));
  EXPECT_EQ(Store().GetString("ITEM_" + aKey), "") << "its level state is reset";
  // Nothing wrote this key before, so the reset stores an empty state with its owner rather than
  // deleting the keys.
  EXPECT_EQ(Store().GetString("PLAYER_" + aKey), "U");
}

TEST_F(PlayerSaveTest, TheUserIdentifierIsMadeOnceAndReadBackAfterwards) {
  // An empty `UserID` makes `Start` look in the store and, finding no `UID`, make one and store
  // it.
  In([&] {
    Game().UserID = "";
    Save().Start();
  });
  const std::string id = Game().UserID;
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]+-[0-9A-F]+-[0-9A-F]+"))) << id;
  EXPECT_EQ(Store().GetString("UID"), id);
  EXPECT_EQ(w.host().CountLogs("UID is not assigned"), 1);
  EXPECT_EQ(w.host().CountLogs("UID is generated " + id), 1);

  In([&] {
    Game().UserID = "";
    Save().Start();
  });
  EXPECT_EQ(Game().UserID, id) << "the second start reads it back";
  // The line from the first start has "generated" before the identifier, so only the second
  // start's line matches this text.
  EXPECT_EQ(w.host().CountLogs("UID is " + id), 1);

  In([&] {
    Game().UserID = "given";
    Save().Start();
  });
  EXPECT_EQ(Game().UserID, "given");
  // An identifier that is already set wins for the session but does not replace the stored one.
  EXPECT_EQ(Store().GetString("UID"), id);
}

TEST_F(PlayerSaveTest, DamagedStoredValuesAreUsedAsFarAsTheyReadAndKeptAside) {
  // Each value is damaged in its own way: another user's name, an unknown item, a word inside a
  // position, a number out of range and a text where a number belongs. Health is left good to show
  // that the rest still reads.
  const std::string items = "CV4,XX9,|5,1,|-1,-1,|0,-1,";
  Store().SetString("PLAYER_" + key, "V");
  Store().SetString("ITEM_" + key, items);
  Store().SetString("POS" + key, "1,up,3");
  Store().SetInt("FOOD" + key, 300);
  Store().SetString("WATER" + key, "wet");
  Store().SetInt("HEALTH" + key, 40);

  const PlayerSaveData d = In([&] { return Save().ReadData(key); });
  EXPECT_EQ(d.UID, "U") << "the key names its owner";
  // A value out of range falls back to 0; 300 is not cut down to the nearest allowed number.
  EXPECT_EQ(d.Food, 0);
  EXPECT_EQ(d.Water, 0);
  EXPECT_EQ(d.Health, 40);
  for (const char* prefix : {"PLAYER_", "ITEM_", "POS", "FOOD", "WATER"})
    EXPECT_EQ(Logged(Str("Save '", prefix, key, "' is damaged")), 1) << prefix;
  EXPECT_EQ(Store().GetString("PLAYER_" + key + ".damaged"), "V");
  EXPECT_EQ(Store().GetString("ITEM_" + key + ".damaged"), items);
  EXPECT_EQ(Store().GetString("POS" + key + ".damaged"), "1,up,3");
  // The copy keeps the type of the original, so a number is read back with `GetInt`.
  EXPECT_EQ(Store().GetInt("FOOD" + key + ".damaged"), 300);
  EXPECT_EQ(Store().GetString("WATER" + key + ".damaged"), "wet");

  In([&] { Save().ApplyPlayerData(d, *hero); });
  EXPECT_EQ(Inv().GetItemDataText(), "CV4,|5,|-1,|0,") << "the known entry is used";
  // Only the unreadable number becomes 0: `1,up,3` gives 1, 0, 3.
  EXPECT_EQ(hero->transform().Position(), Vector3(1, 0, 3));

  // Read twice before the next save overwrites it: kept once. A new damaged text goes beside it.
  In([&] { Save().ReadData(key); });
  EXPECT_FALSE(Store().HasKey("ITEM_" + key + ".damaged-2"));
  In([&] { Save().SavePlayer(*hero); });
  EXPECT_EQ(Store().GetString("ITEM_" + key + ".damaged"), items) << "the save does not overwrite it";
  Store().SetString("ITEM_" + key, "broken");
  In([&] { Save().ReadData(key); });
  EXPECT_EQ(Store().GetString("ITEM_" + key + ".damaged"), items);
  // The first copy holds a different text, so this one takes the next free name instead of
  // replacing it.
  EXPECT_EQ(Store().GetString("ITEM_" + key + ".damaged-2"), "broken");
}

TEST_F(PlayerSaveTest, ADeathResetsTheLevelStateToAFreshStart) {
  In([&] {
    Inv().SetItemsFromText("CV2,|1,|7,|-1,");
    Save().SavePlayer(*hero);
    Save().DeleteSave("U", "K", "Tom");
    Save().DeleteSave("", "K", "Tom");
  });
  // User, name and character key remain while the level is emptied and the numbers are 0. Zero
  // food, water and health is what `ReceiveDataAndApply` takes as nothing saved yet, so the next
  // load gives 100 of each and the starters.
  EXPECT_EQ(In([&] { return Save().GetDataFromLocal(key); }), "U^Tom^^^0^^^0^0^0^K");
  // With an empty user the key would begin with an underscore, hence the two in a row after
  // `PLAYER`.
  EXPECT_FALSE(Store().HasKey("PLAYER__nettest_K_Tom")) << "no user, nothing written";
}

}  // namespace
}  // namespace corvel::test
