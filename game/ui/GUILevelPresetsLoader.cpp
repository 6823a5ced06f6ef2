/*
 * Builds the level list at Start: Canvas is emptied, then each registry level gets a prefab copy
 * that is handed its level and index and placed below the one before. The height of Canvas follows
 * from the number of levels.
 */
#include "game/ui/GUILevelPresetsLoader.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Corvel.h"
#include "game/core/LevelManager.h"
#include "game/ui/GUILevelPresetSelector.h"

namespace corvel {

void GUILevelPresetsLoader::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("LevelPrefab", LevelPrefab);
  v("Canvas", Canvas);
}

void GUILevelPresetsLoader::Start() {
  LevelManager* levels = Corvel::Get().levelManager.Get();
  if (!Canvas || !LevelPrefab || !levels) return;
  RectTransform* prefab = RectTransform::Of(*LevelPrefab);
  if (!prefab) return;
  Transform& container = Canvas->transform();
  for (int i = container.ChildCount() - 1; i >= 0; --i) world().Destroy(&container.GetChild(i)->gameObject());
  const float h = prefab->sizeDelta.y;
  const int count = static_cast<int>(levels->LevelPresets.size());
  for (int i = 0; i < count; ++i) {
    GameObject* entry = world().Instantiate(*LevelPrefab, &container);
    if (!entry) continue;
    if (auto* selector = entry->GetComponent<GUILevelPresetSelector>()) {
      // Points into the vector itself, so LevelPresets must not grow or shrink while the entries
      // are alive.
      selector->Level = &levels->LevelPresets[static_cast<size_t>(i)];
      selector->Index = i;
    }
    if (RectTransform* rect = RectTransform::Of(*entry)) rect->anchoredPosition = {kGap, -(h + kGap) * i};
    entry->transform().SetLocalScale(LevelPrefab->transform().LocalScale());
  }
  // An entry height of 60 makes the pitch 65: 3 levels sit at y 0, -65 and -130 and need 195.
  Canvas->sizeDelta.y = (h + kGap) * count;
}

}  // namespace corvel
