/*
 * Fills the character page at Start: the old children of Canvas go, then a prefab copy is made,
 * filled and placed for each registry preset. The layout comes from the prefab's width and the
 * visible width of View. Each entry also gets a pointer back to this loader.
 */
#include "game/ui/GUICharacterPresetLoader.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"
#include "game/core/CharacterManager.h"
#include "game/core/Corvel.h"
#include "game/locale/LanguageChoice.h"
#include "game/ui/GUICharacterPreset.h"

namespace corvel {

void GUICharacterPresetLoader::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("CharacterPresetPrefab", CharacterPresetPrefab);
  v("Canvas", Canvas);
  v("View", View);
  v("Description", Description);
  v("ChangeCharacter", ChangeCharacter);
}

void GUICharacterPresetLoader::Start() {
  CharacterManager* characters = Corvel::Get().characterManager.Get();
  if (!Canvas || !CharacterPresetPrefab || !View || !characters) return;
  RectTransform* prefab = RectTransform::Of(*CharacterPresetPrefab);
  if (!prefab) return;
  Transform& container = Canvas->transform();
  for (int i = container.ChildCount() - 1; i >= 0; --i) world().Destroy(&container.GetChild(i)->gameObject());
  const float w = prefab->sizeDelta.x;
  const int count = static_cast<int>(characters->CharacterPresets.size());
  // A gap is counted for each entry, the last included. With w 100 and 3 entries the total is 315;
  // in a 400 wide view the margin is 42.5, the entries get x 92.5, 197.5 and 302.5, and Canvas
  // becomes 400 wide. In a 300 wide view the margin is 0 and Canvas is 315 wide.
  const float total = (w + kGap) * count;
  const float viewWidth = View->Width();
  const float margin = total < viewWidth ? (viewWidth - total) / 2 : 0;
  const bool chinese = IsChineseLanguage();
  for (int i = 0; i < count; ++i) {
    const CharacterPreset& preset = characters->CharacterPresets[static_cast<size_t>(i)];
    GameObject* made = world().Instantiate(*CharacterPresetPrefab, &container);
    // A failed copy leaves its slot empty, since positions follow i.
    if (!made) continue;
    if (auto* entry = made->GetComponent<GUICharacterPreset>()) {
      if (entry->GUIImage && !preset.Icon.empty()) entry->GUIImage->texture = preset.Icon;
      if (entry->Name) entry->Name->text = chinese ? preset.Namech : preset.Name;
      entry->Description = chinese ? preset.Descriptionch : preset.Description;
      entry->Index = i;
      entry->changeCharacter = ChangeCharacter;
      entry->loader = this;
    }
    if (RectTransform* rect = RectTransform::Of(*made))
      rect->anchoredPosition = {margin + (w + kGap) * i + w / 2, kGap};
    made->transform().SetLocalScale(CharacterPresetPrefab->transform().LocalScale());
  }
  Canvas->sizeDelta.x = 2 * margin + total;
}

}  // namespace corvel
