/*
 * Moves a character's state between the live game objects, a flat transfer text and the preference
 * store. Saving gathers the state in GetPlayerSaveToText, parses that text again and ends in
 * WriteData; loading goes back through ReadData, the text and ReceiveDataAndApply, so local and
 * hosted play share one format. On a host, SaveToServer replaces or checks what a remote owner
 * sends, and ApplyOnServer brings the server's copy to the state its owner takes on. credited_
 * spans one life: the first load enters the character there and DeleteSave takes it out. The
 * menu's character list is stored apart, under keys that name no scene.
 */
#include "game/persistence/PlayerSave.h"

#include <algorithm>
#include <climits>
#include <map>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/TextSplit.h"
#include "engine/core/World.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkIdentity.h"
#include "game/characters/CharacterLiving.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/items/CharacterInventory.h"
#include "game/items/InventoryText.h"
#include "game/items/ItemData.h"
#include "game/items/ItemManager.h"
#include "game/items/ObjectPlacing.h"
#include "game/persistence/SaveText.h"

namespace corvel {

namespace {

constexpr const char* kUidKey = "UID";
// User identifiers, each followed by a comma: "a,b,".
constexpr const char* kPlayersKey = "PLAYERS";
// Character keys, each preceded by a comma: ",k1,k2". Readers skip the empty entry before the
// first comma.
constexpr const char* kCharactersKey = "CHARACTERS";
constexpr const char* kCharacterPrefix = "CHARACTER_";
constexpr const char* kCharacterIndexPrefix = "CharacterIndex_";

// The eleven keys of one character's level state, each prefix + saveKey.
struct SaveKeys {
  // Some prefixes end in an underscore and some do not: for the save key "u1_Town_k7_Ann" the user
  // is under "PLAYER_u1_Town_k7_Ann" but the place under "POSu1_Town_k7_Ann". Existing saves are
  // found by exactly these strings, so changing one loses what is stored under it.
  std::string player, name, characterKey, item, equip, fpsIndex, position, levelName, food, water, health;
  explicit SaveKeys(const std::string& k)
      : player("PLAYER_" + k),
        name("NAME_" + k),
        characterKey("CHARACTERKEY_" + k),
        item("ITEM_" + k),
        equip("EQUIP_" + k),
        fpsIndex("FPSINDEX" + k),
        position("POS" + k),
        levelName("LEVELNAME" + k),
        food("FOOD" + k),
        water("WATER" + k),
        health("HEALTH" + k) {}
};

// Equipment texts longer than this many elements are nobody's character.
constexpr size_t kMaxEquipmentElements = 64;
// Damaged copies kept of one key at most.
constexpr int kMaxDamagedCopies = 9;

// Null for a character without the component; callers test it and then leave food and water alone.
CharacterLiving* LivingOf(const CharacterSystem& character) {
  return character.gameObject().GetComponent<CharacterLiving>();
}

// The server's copy of a character a remote client owns.
bool RemotelyOwned(const CharacterSystem& character) {
  // False on a client, for a character without an owner, and for the host's own character, whose
  // connection is local.
  if (!character.IsServer()) return false;
  const net::NetworkConnection* owner = character.ConnectionToClient();
  return owner && !owner->IsLocal();
}

// Sets health, food and water from a record. Only all three at zero mean a fresh start: 0, 0 and
// health 40 is applied as it stands, while 0, 0, 0 becomes the maximum of each. A character
// without CharacterLiving is saved with food and water 0, so for it health alone decides.
void ApplyNeeds(const PlayerSaveData& d, CharacterSystem& character) {
  CharacterLiving* living = LivingOf(character);
  character.HP = d.Health;
  if (living) {
    living->Hungry = d.Food;
    living->Water = d.Water;
  }
  // Nothing saved yet, or reset after a death: a fresh start.
  if (d.Food == 0 && d.Water == 0 && d.Health == 0) {
    character.HP = character.HPmax;
    if (living) {
      living->Hungry = living->HungryMax;
      living->Water = living->WaterMax;
    }
  }
}

void LogWarnings(const std::vector<std::string>& warnings, std::string_view where) {
  for (const std::string& w : warnings) LogWarning(Str("Save ", where, ": ", w));
}

}  // namespace

void PlayerSave::Fields(FieldVisitor& v) { Component::Fields(v); }

// Can be null, so each method tests it before use: WriteData then drops the save and ReadData
// returns an empty record.
PreferenceStore* PlayerSave::Store() const { return world().Preferences(); }

void PlayerSave::Start() {
  GameManager* game = Corvel::Get().gameManager.Get();
  if (!game || !game->UserID.empty()) return;
  LogInfo("UID is not assigned");
  PreferenceStore* store = Store();
  // Without a store this is empty, and the identifier generated below is held by the game manager
  // alone.
  game->UserID = store ? store->GetString(kUidKey) : std::string();
  if (game->UserID.empty()) {
    game->UserID = GetUniqueID();
    if (store) store->SetString(kUidKey, game->UserID);
    LogInfo("UID is generated " + game->UserID);
  } else {
    LogInfo("UID is " + game->UserID);
  }
}

std::string PlayerSave::GetUniqueID() { return NewUniqueID(world()); }

// Runs on each save and reset, so a known identifier must change nothing. With "a,b," stored, "c"
// makes it "a,b,c," and "b" returns false. The identifier must hold no comma, or the comparison
// would never find it again.
bool PlayerSave::PlayersRegister(const std::string& uid) {
  PreferenceStore* store = Store();
  if (!store) return false;
  const std::string players = store->GetString(kPlayersKey);
  for (std::string_view entry : SplitText(players, ','))
    if (entry == uid) return false;
  store->SetString(kPlayersKey, players + uid + ",");
  return true;
}

// ---- saved characters ----------------------------------------------------------------------

CreateResult PlayerSave::CreateCharacter(const CharacterSaveData& character) {
  CreateResult result;
  // The new key replaces whatever key the caller passed in.
  result.CharacterKey = GetUniqueID();
  PreferenceStore* store = Store();
  if (!store) return result;
  CharacterSaveData created = character;
  created.CharacterKey = result.CharacterKey;
  // The list and the record change in one transaction, so no listed key is left without its
  // record. SaveCharacter opens its own batch inside this one, so batches have to nest.
  store->Batch([&] {
    const std::string list = store->GetString(kCharactersKey);
    result.IsSuccess = SaveCharacter(created);
    // Not reached when the key is already taken, which keeps a key from being listed twice.
    if (result.IsSuccess) store->SetString(kCharactersKey, list + "," + created.CharacterKey);
  });
  return result;
}

bool PlayerSave::SaveCharacter(const CharacterSaveData& character) {
  PreferenceStore* store = Store();
  // The name key is the mark that a character exists. SaveCharacter demands that it is missing and
  // UpdateCharacter that it is present, so neither can do the other's work by mistake.
  if (!store || store->HasKey(kCharacterPrefix + character.CharacterKey)) return false;
  store->Batch([&] {
    store->SetString(kCharacterPrefix + character.CharacterKey, character.PlayerName);
    store->SetInt(kCharacterIndexPrefix + character.CharacterKey, character.CharacterIndex);
  });
  return true;
}

bool PlayerSave::UpdateCharacter(const CharacterSaveData& character) {
  PreferenceStore* store = Store();
  if (!store || !store->HasKey(kCharacterPrefix + character.CharacterKey)) return false;
  // CHARACTERS is not touched, because the key was listed when the character was created.
  store->Batch([&] {
    store->SetString(kCharacterPrefix + character.CharacterKey, character.PlayerName);
    store->SetInt(kCharacterIndexPrefix + character.CharacterKey, character.CharacterIndex);
  });
  return true;
}

void PlayerSave::RemoveCharacter(const CharacterSaveData& character) {
  PreferenceStore* store = Store();
  if (!store) return;
  // List and record go together, as they came. The list is rebuilt with a comma before each
  // remaining key: removing k1 from ",k1,k2" leaves ",k2".
  store->Batch([&] {
    const std::string old = store->GetString(kCharactersKey);
    std::string list;
    for (std::string_view key : SplitText(old, ','))
      if (!key.empty() && key != character.CharacterKey) list += Str(",", key);
    store->SetString(kCharactersKey, list);
    store->DeleteKey(kCharacterPrefix + character.CharacterKey);
    store->DeleteKey(kCharacterIndexPrefix + character.CharacterKey);
  });
  // Resets the level state too, but only for the active scene, since WriteData builds its key from
  // that scene. The name must be the one the state was saved under, because it is part of the key.
  if (const GameManager* game = Corvel::Get().gameManager.Get())
    DeleteSave(game->UserID, character.CharacterKey, character.PlayerName);
}

CharacterSaveData PlayerSave::LoadCharacter(const std::string& key) {
  const PreferenceStore* store = Store();
  // An unknown key gives an empty record; LoadAllCharacters recognises it by the empty name.
  if (!store || !store->HasKey(kCharacterPrefix + key)) return {};
  return {store->GetString(kCharacterPrefix + key), key, store->GetInt(kCharacterIndexPrefix + key)};
}

std::vector<CharacterSaveData> PlayerSave::LoadAllCharacters() {
  std::vector<CharacterSaveData> out;
  const PreferenceStore* store = Store();
  if (!store) return out;
  const std::string list = store->GetString(kCharactersKey);
  for (std::string_view key : SplitText(list, ',')) {
    if (key.empty()) continue;
    // A listed key whose record is gone, or whose name is empty, is passed over instead of showing
    // as a blank character.
    CharacterSaveData c = LoadCharacter(std::string(key));
    if (!c.PlayerName.empty()) out.push_back(std::move(c));
  }
  return out;
}

// ---- a character's level state ------------------------------------------------------------

std::string PlayerSave::GetPlayerSaveToText(CharacterSystem& character) {
  const GameManager* game = Corvel::Get().gameManager.Get();
  if (!game) return {};
  // A side effect of saving: the user is listed under PLAYERS before the first state is written.
  PlayersRegister(game->UserID);
  PlayerSaveData d;
  // User and name come from the game manager, not from the character, so the text names this
  // device's user whichever character is passed.
  d.UID = game->UserID;
  d.PlayerName = game->UserName;
  d.CharacterKey = character.CharacterKey.Get();
  // Without an inventory the texts stay empty, which a later load takes as "keep the starter
  // items".
  if (const CharacterInventory* inventory = character.inventory.Get()) {
    d.ItemData = inventory->GetItemDataText();
    d.EquipData = inventory->GenStickerTextData();
    d.FPSItemIndex = inventory->GetCollectorFPSindex();
  }
  d.Position = save_text::FormatVector(character.transform().Position());
  d.LevelName = world().Scenes().ActiveSceneName();
  d.Health = character.HP.Get();
  if (const CharacterLiving* living = LivingOf(character)) {
    d.Food = living->Hungry.Get();
    d.Water = living->Water.Get();
  }
  return PlayerSaveDataText(d);
}

void PlayerSave::Write(const std::string& dataText) {
  // A text with too few fields has been logged by the parser and is dropped here, leaving the
  // stored state as it was.
  if (const std::optional<PlayerSaveData> d = GetSaveDataFromText(dataText)) WriteData(*d);
}

// Writes to this process's own store, exactly as the one-argument SaveToServer does.
void PlayerSave::SaveToLocal(const std::string& dataText) { Write(dataText); }

// Compares nothing with a character; the overload that takes the sender does that.
void PlayerSave::SaveToServer(const std::string& dataText) { Write(dataText); }

std::string PlayerSave::SaveToServer(const std::string& dataText, const CharacterSystem& sender) {
  // Works on a parsed copy, so the server's values can replace the sent ones before anything is
  // written. A refusal returns before WriteData and leaves the earlier save whole.
  std::optional<PlayerSaveData> d = GetSaveDataFromText(dataText);
  if (!d) return "a save text that does not read";
  if (RemotelyOwned(sender)) {
    // The owner's word is not taken for what the server knows itself.
    d->Position = save_text::FormatVector(sender.transform().Position());
    d->Health = sender.HP.Get();
    if (const CharacterLiving* living = LivingOf(sender)) {
      d->Food = living->Hungry.Get();
      d->Water = living->Water.Get();
    }
    // Only an inventory for which the server keeps the account can be compared; for others the
    // item text is stored as sent.
    if (const CharacterInventory* inventory = sender.inventory.Get(); inventory && inventory->IsLedger())
      if (std::string why = InventoryRefusal(sender, d->ItemData); !why.empty()) return why;
  }
  // For the host's own character, or one without an owner, the text is written as it came.
  WriteData(*d);
  return {};
}

std::string PlayerSave::InventoryRefusal(const CharacterSystem& character, const std::string& itemData) {
  // An empty text claims no items, so there is nothing to cover.
  if (itemData.empty()) return {};
  const inventory_text::ParsedItems claimed = inventory_text::ParseItems(itemData, true);
  // Stricter than ReadData, which uses what it can of a damaged text: a single warning is enough
  // to refuse here.
  if (!claimed.usable || !claimed.warnings.empty()) return "a saved inventory that does not read";
  // Counts are added up per item, because one kind may be spread over several entries, and in 64
  // bits so that the sums do not overflow an int. Claimed stacks of 30 and 20 make 50; holding 45
  // is refused, holding 60 passes.
  std::map<std::string, int64_t> wanted;
  for (const inventory_text::ItemEntry& e : claimed.entries) wanted[e.key] += e.num;
  std::map<std::string, int64_t> held;
  for (const Collector& c : character.inventory->Items)
    if (c && c->Item) held[c->Item->ItemID] += c->Num;
  // A kind the server does not hold reads as 0 here, so a claim of one or more of it is refused.
  // Items held but not claimed are no reason to refuse.
  for (const auto& [key, num] : wanted)
    if (held[key] < num) return "a saved inventory the server's account does not cover";
  return {};
}

// For a key with nothing stored this is still a full text, of empty fields and zeros. Applied, it
// gives full needs and the starter items.
std::string PlayerSave::GetDataFromLocal(const std::string& saveKey) { return PlayerSaveDataText(ReadData(saveKey)); }

std::string PlayerSave::GetDataFromServer(const std::string& saveKey) { return PlayerSaveDataText(ReadData(saveKey)); }

void PlayerSave::ReceiveDataAndApply(const std::string& datatext, CharacterSystem& character) {
  const std::optional<PlayerSaveData> d = GetSaveDataFromText(datatext);
  if (!d) return;
  // The users are compared only when both are known: an empty one in the record means nothing was
  // saved yet, and the character's own may not be set.
  if (!d->UID.empty() && !character.UserID.Get().empty() && d->UID != character.UserID.Get()) {
    LogWarning(Str("Save for '", character.Name(), "': the save names another user; not applied"));
    return;
  }
  ApplyPlayerData(*d, character);
}

std::optional<Vector3> PlayerSave::ApplyOnServer(const std::string& datatext, CharacterSystem& character) {
  // The host's own character is left out, as it takes its state through ReceiveDataAndApply.
  if (!RemotelyOwned(character)) return std::nullopt;
  const std::optional<PlayerSaveData> d = GetSaveDataFromText(datatext);
  // Unlike ReceiveDataAndApply, a character without a user is not excused here: it accepts only a
  // record that names none.
  if (!d || (!d->UID.empty() && d->UID != character.UserID.Get())) return std::nullopt;
  ApplyNeeds(*d, character);
  // Drops references to characters that are gone, so the list does not grow with each one that
  // leaves.
  std::erase_if(credited_, [](const Ref<CharacterSystem>& c) { return !c; });
  CharacterInventory* inventory = character.inventory.Get();
  const bool credited =
      std::find(credited_.begin(), credited_.end(), Ref<CharacterSystem>(&character)) != credited_.end();
  // Once per life: a second load must not give back what was dropped since the first.
  if (inventory && inventory->IsLedger() && !credited) {
    // Starter items first and saved items after, in the same order as ApplyPlayerData, so that the
    // account follows the steps the owner takes.
    credited_.emplace_back(&character);
    inventory->SetupStarterItem();
    if (!d->ItemData.empty()) inventory->SetItemsFromText(d->ItemData);
  }
  const save_text::ParsedPosition at = save_text::ParsePosition(d->Position);
  // No place does not mean failure: needs and items have been applied by now. The character is not
  // moved here; that is left to the caller.
  if (!at.usable) return std::nullopt;
  return at.position;
}

void PlayerSave::WriteData(const PlayerSaveData& d) {
  PreferenceStore* store = Store();
  if (!store) return;
  // The scene in the key is the active one, not d.LevelName, so a record always lands under the
  // level that is running when it is written.
  const SaveKeys k(save_text::SaveKey(d.UID, world().Scenes().ActiveSceneName(), d.CharacterKey, d.PlayerName));
  store->Batch([&] {
    store->SetString(k.player, d.UID);
    store->SetString(k.name, d.PlayerName);
    store->SetString(k.characterKey, d.CharacterKey);
    store->SetString(k.item, d.ItemData);
    store->SetString(k.equip, d.EquipData);
    store->SetInt(k.fpsIndex, d.FPSItemIndex);
    store->SetString(k.position, d.Position);
    store->SetString(k.levelName, d.LevelName);
    store->SetInt(k.food, d.Food);
    store->SetInt(k.water, d.Water);
    store->SetInt(k.health, d.Health);
  });
}

// Reads the strings as they are, then tests each value and collects the problems. Bad numbers
// become 0, while damaged item, equipment and position texts are handed on unchanged for their own
// parsers to use in part.
PlayerSaveData PlayerSave::ReadData(const std::string& saveKey) {
  PlayerSaveData d;
  PreferenceStore* store = Store();
  if (!store) return d;
  const SaveKeys k(saveKey);
  d.UID = store->GetString(k.player);
  d.PlayerName = store->GetString(k.name);
  d.CharacterKey = store->GetString(k.characterKey);
  d.ItemData = store->GetString(k.item);
  d.EquipData = store->GetString(k.equip);
  d.Position = store->GetString(k.position);
  d.LevelName = store->GetString(k.levelName);

  struct Damage {
    // Points into k, which therefore has to outlive the list; never pass a temporary string as the
    // key.
    const std::string* key;
    std::string why;
    std::string text;
    int number = 0;
    bool isText = true;
  };
  std::vector<Damage> damaged;
  auto textDamage = [&](const std::string& key, const std::string& value, std::string why) {
    damaged.push_back({&key, std::move(why), value, 0, true});
  };
  // A number key holding text, or a number out of its range.
  auto readNumber = [&](const std::string& key, int lo, int hi, int& out) {
    out = 0;
    // A missing key is not damage: nothing was saved, and the value stays 0.
    if (!store->HasKey(key)) return;
    // INT_MIN serves as the answer for "no number here", so it can't be told from a stored
    // INT_MIN; this is why the range for the held item starts one above it.
    const int value = store->GetInt(key, INT_MIN);
    if (value == INT_MIN) {
      damaged.push_back({&key, "it holds no number", store->GetString(key), 0, true});
    } else if (value < lo || value > hi) {
      // A stored food of 300 reads as 0, and the 300 is kept aside as a number.
      damaged.push_back({&key, Str("it holds ", value, ", not ", lo, " to ", hi), {}, value, false});
    } else {
      out = value;
    }
  };

  // The key is the owner's: a record naming anyone else is damaged there.
  const std::string owner = saveKey.substr(0, saveKey.find('_'));
  // The owner is what stands before the first underscore, "u1" in "u1_Town_k7_Ann", so identifiers
  // must hold no underscore. An empty user means nothing was saved and is left empty.
  if (!d.UID.empty() && d.UID != owner) {
    textDamage(k.player, d.UID, "it names another user");
    d.UID = owner;
  }
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  // Parsed only to find damage. The first problem is enough, since the whole text is kept aside
  // once per key. Item identifiers can be checked only while there is an item manager.
  if (!d.ItemData.empty()) {
    const inventory_text::ParsedItems items = inventory_text::ParseItems(d.ItemData, true);
    std::string why = !items.usable ? "it is no item text" : !items.warnings.empty() ? items.warnings.front() : "";
    if (why.empty() && registry)
      for (const inventory_text::ItemEntry& e : items.entries)
        if (!registry->GetItemDataByID(e.key)) {
          why = "it names an unknown item";
          break;
        }
    if (!why.empty()) textDamage(k.item, d.ItemData, why);
  }
  if (!d.EquipData.empty()) {
    const inventory_text::ParsedEquipment equipment =
        inventory_text::ParseEquipment(d.EquipData, kMaxEquipmentElements);
    std::string why = !equipment.warnings.empty() ? equipment.warnings.front() : "";
    // A negative index names no item and is not looked up.
    if (why.empty() && registry)
      for (const inventory_text::EquipmentValue& v : equipment.values)
        if (v.index >= 0 && !registry->GetItem(v.index)) {
          why = "it names an unknown item";
          break;
        }
    if (!why.empty()) textDamage(k.equip, d.EquipData, why);
  }
  if (!d.Position.empty())
    if (const save_text::ParsedPosition p = save_text::ParsePosition(d.Position); !p.usable || p.damaged)
      textDamage(k.position, d.Position, "it is no position x,y,z");
  readNumber(k.fpsIndex, INT_MIN + 1, INT_MAX, d.FPSItemIndex);
  int food = 0, water = 0, health = 0;
  readNumber(k.food, 0, 255, food);
  readNumber(k.water, 0, 255, water);
  readNumber(k.health, 0, 255, health);
  // Each number is now 0 or within 0 to 255, so the casts lose nothing.
  d.Food = static_cast<uint8_t>(food);
  d.Water = static_cast<uint8_t>(water);
  d.Health = static_cast<uint8_t>(health);

  // A load writes to the store only when something is damaged, and then all copies go in one
  // transaction. The damaged keys themselves stay until the next save overwrites them.
  if (!damaged.empty()) {
    store->Batch([&] {
      for (const Damage& x : damaged) {
        LogWarning(Str("Save '", *x.key, "' is damaged (", x.why, "); what reads is used"));
        KeepAside(*store, *x.key, x.text, x.number, x.isText);
      }
    });
  }
  return d;
}

void PlayerSave::KeepAside(PreferenceStore& store, const std::string& key, const std::string& text, int number,
                           bool isText) {
  // Names are tried in order: key.damaged, key.damaged-2, up to key.damaged-9. Because they fill
  // from the front, an equal copy is met before the first free name, and repeated loads of the
  // same damage add nothing.
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::string aside = n == 1 ? Str(key, kDamagedSuffix) : Str(key, kDamagedSuffix, "-", n);
    if (!store.HasKey(aside)) {
      if (isText)
        store.SetString(aside, text);
      else
        store.SetInt(aside, number);
      LogWarning(Str("Save '", key, "': the damaged value is kept under '", aside, "'"));
      return;
    }
    // Read again before the next save: it is kept already.
    if (isText ? store.GetString(aside) == text : store.GetInt(aside, INT_MIN) == number) return;
  }
  LogWarning(Str("Save '", key, "': ", kMaxDamagedCopies, " damaged values are kept already; this one is not"));
}

std::string PlayerSave::PlayerSaveDataText(const PlayerSaveData& playersave) const {
  return save_text::FormatTransfer(playersave);
}

std::optional<PlayerSaveData> PlayerSave::GetSaveDataFromText(const std::string& dataText) const {
  save_text::ParsedTransfer parsed = save_text::ParseTransfer(dataText);
  // Problems are logged even when the text is usable. This has to come before the return, which
  // moves the data out.
  LogWarnings(parsed.warnings, parsed.data ? Str("text for '", parsed.data->CharacterKey, "'") : std::string("text"));
  return std::move(parsed.data);
}

void PlayerSave::ApplyPlayerData(const PlayerSaveData& d, CharacterSystem& character) {
  CharacterInventory* inventory = character.inventory.Get();
  // Nothing at all is applied without an inventory, not even place or health.
  if (!inventory) return;
  if (const save_text::ParsedPosition at = save_text::ParsePosition(d.Position); at.usable)
    character.transform().SetPosition(at.position);
  // From here the order matters: the starter items go in before the saved ones, and the held item
  // is picked last because its index refers to the finished list.
  ApplyNeeds(d, character);
  inventory->SetupStarterItem();
  // An empty text (nothing saved yet, or reset after a death) leaves the starter items.
  if (!d.ItemData.empty()) inventory->SetItemsFromText(d.ItemData);
  // Before the server has handed the character over, the command would be dropped; the
  // inventory sends its equipment itself once it may.
  const net::NetworkIdentity* identity = inventory->Identity();
  // A character without a spawned network identity may go ahead, as may the server and the peer
  // with authority; anyone else skips the call.
  if (!d.EquipData.empty() &&
      (!identity || !identity->IsSpawned() || inventory->IsServer() || inventory->HasAuthority()))
    inventory->UpdateStickerToServer(d.EquipData);
  // The index comes from a save and may not fit the list: with 5 items, -1 or 5 leaves the hands
  // as they are.
  if (d.FPSItemIndex >= 0 && static_cast<size_t>(d.FPSItemIndex) < inventory->Items.size())
    inventory->EquipItemByCollector(inventory->Items[static_cast<size_t>(d.FPSItemIndex)]);
}

void PlayerSave::ApplyPlayerData(const PlayerSaveData& playersave) {
  // Does nothing until LoadPlayer has set a character, or once that character is gone.
  if (CharacterSystem* character = MainCharacter.Get()) ApplyPlayerData(playersave, *character);
}

void PlayerSave::DeleteSave() {
  if (const GameManager* game = Corvel::Get().gameManager.Get())
    DeleteSave(game->UserID, game->CharacterKey, game->UserName);
}

void PlayerSave::DeleteSave(const std::string& userID, const std::string& characterKey, const std::string& userName) {
  // A save key starts with the user, so without one there is no state to reset.
  if (userID.empty()) return;
  // A new life: its first load may give its account the saved items again.
  std::erase_if(credited_, [&](const Ref<CharacterSystem>& c) {
    // The test for a character that is gone must come first, because the rest reads through the
    // reference.
    return !c || (c->UserID.Get() == userID && c->CharacterKey.Get() == characterKey);
  });
  PlayersRegister(userID);
  // Everything but the names that form the key keeps its default. On the next load the zeros give
  // full needs, the empty item text leaves the starter items, and the empty position leaves the
  // character where it is.
  PlayerSaveData reset;
  reset.UID = userID;
  reset.PlayerName = userName;
  reset.CharacterKey = characterKey;
  WriteData(reset);
}

// Goes through the text even locally, so a local save passes the same parser as a sent one.
// Without a game manager the text is empty, has too few fields, and nothing is written.
void PlayerSave::SavePlayer(CharacterSystem& character) { SaveToLocal(GetPlayerSaveToText(character)); }

void PlayerSave::LoadPlayer(CharacterSystem& character) {
  // Set before the record is read, so it names this character even when the save is then not
  // applied.
  MainCharacter = &character;
  ReceiveDataAndApply(GetDataFromLocal(character.StoredDataKey()), character);
}

}  // namespace corvel
