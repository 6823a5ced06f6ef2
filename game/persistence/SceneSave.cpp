/*
 * Keeps a level's placed objects in the preference store as four parallel texts, keyed by the
 * active scene's name plus a suffix. Starting the client either clears or loads that set; from
 * then on Update on the server rewrites all of it once per interval. Loading parses the texts,
 * sets damaged ones aside and hands the objects to the item registry. A save holds just what
 * stands in the world at that moment, so loading has to come before the first save.
 */
#include "game/persistence/SceneSave.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/core/Corvel.h"
#include "game/items/ItemManager.h"
#include "game/items/ObjectPlacing.h"
#include "game/persistence/PlayerSave.h"
#include "game/persistence/SaveText.h"

namespace corvel {

namespace {

// A rotation read from a damaged text may be no rotation at all.
Quaternion Usable(const Quaternion& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Guards the division below: an all-zero quaternion would give NaN, and huge components can
  // overflow the float sum to infinity. Both become the identity, while {0, 0, 0, 2} has length 2
  // and is scaled to {0, 0, 0, 1}.
  if (!std::isfinite(length) || length < 1e-6f) return Quaternion::Identity();
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

void SceneSave::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("AutoSave", AutoSave);
  v("SaveInterval", SaveInterval);
  v("ClearEveryplay", ClearEveryplay);
}

void SceneSave::NetOperations(net::NetOperationTable& t) { net::NetworkBehaviour::NetOperations(t); }

std::string SceneSave::Scene() const { return world().Scenes().ActiveSceneName(); }

void SceneSave::Start() { timeTemp = world().Time().Time(); }

void SceneSave::OnStartClient() { LevelIsLoaded(); }

void SceneSave::Update() {
  if (!IsServer() || !AutoSave) return;
  const float now = world().Time().Time();
  // After a save at 10 s with an interval of 3, the next one falls on the first frame past 13 s.
  // Counting restarts from that frame, so a long stall leads to one save and not a burst.
  if (now > timeTemp + SaveInterval) {
    SaveObjectPlacing();
    timeTemp = now;
  }
}

void SceneSave::LevelIsLoaded() {
  if (ClearEveryplay) ClearObjectPlacing();
  else LoadObjectPlacing();
}

void SceneSave::SaveObjectPlacing() {
  if (!IsServer()) return;
  PreferenceStore* store = world().Preferences();
  if (!store) return;
  // Every few seconds, not every frame: the scan is cheap beside the commit it feeds.
  std::vector<save_text::PlacedObject> objects;
  for (const ObjectPlacing* placed : world().FindObjectsOfType<ObjectPlacing>()) {
    const Transform& t = placed->transform();
    objects.push_back({placed->ItemID.Get(), placed->ItemUID.Get(), t.Position(), t.Rotation()});
  }
  const save_text::PlacedTexts texts = save_text::FormatPlaced(objects);
  const std::string scene = Scene();
  store->Batch([&] {
    store->SetString(scene + kIdSuffix, texts.ids);
    store->SetString(scene + kUidSuffix, texts.uids);
    store->SetString(scene + kPositionSuffix, texts.positions);
    store->SetString(scene + kRotationSuffix, texts.rotations);
  });
}

void SceneSave::LoadObjectPlacing() {
  if (!IsServer()) return;
  ItemManager* registry = Corvel::Get().itemManager.Get();
  PreferenceStore* store = world().Preferences();
  if (!registry || !store) return;
  const std::string scene = Scene();
  // Same order as the values array below, since the two are paired by index.
  const std::string keys[] = {scene + kIdSuffix, scene + kUidSuffix, scene + kPositionSuffix, scene + kRotationSuffix};
  const save_text::PlacedTexts texts{store->GetString(keys[0]), store->GetString(keys[1]), store->GetString(keys[2]),
                                     store->GetString(keys[3])};
  save_text::ParsedPlaced parsed = save_text::ParsePlaced(texts);
  // An unknown id adds a warning, which gets the texts kept aside, but its object still goes to
  // the registry with the rest.
  for (const save_text::PlacedObject& o : parsed.objects)
    if (!registry->GetItemDataByID(o.id)) parsed.warnings.push_back(Str("an unknown item '", o.id.substr(0, 24), "'"));
  if (!parsed.warnings.empty()) {
    for (const std::string& w : parsed.warnings) LogWarning(Str("Save '", keys[0], "' placed objects: ", w));
    // The four texts belong together (entry i of each is one object): all of them go aside.
    const std::string values[] = {texts.ids, texts.uids, texts.positions, texts.rotations};
    // The next SaveObjectPlacing overwrites the four main keys with what stands in the world, so
    // this copy is what preserves the entries that could not be read.
    store->Batch([&] {
      for (size_t i = 0; i < 4; ++i) {
        const std::string aside = Str(keys[i], PlayerSave::kDamagedSuffix);
        // Loading the same damaged texts again writes nothing.
        if (store->GetString(aside) == values[i]) continue;
        store->SetString(aside, values[i]);
      }
    });
    LogWarning(Str("Save '", keys[0], "': the damaged texts are kept under '", keys[0], PlayerSave::kDamagedSuffix,
                   "' and its three neighbours"));
  }
  for (const save_text::PlacedObject& o : parsed.objects)
    registry->DirectPlacingObject(o.id, o.uid, o.position, Usable(o.rotation));
}

void SceneSave::ClearObjectPlacing() {
  PreferenceStore* store = world().Preferences();
  if (!store) return;
  const std::string scene = Scene();
  store->Batch([&] {
    store->SetString(scene + kIdSuffix, "");
    store->SetString(scene + kPositionSuffix, "");
    store->SetString(scene + kRotationSuffix, "");
  });
}

}  // namespace corvel
