#pragma once
// The menu's level list: one entry per level of the registry, top to bottom with a 5-unit gap,
// made when the list starts.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class RectTransform;

class GUILevelPresetsLoader : public Component {
public:
  static constexpr float kGap = 5;

  // The entry template; its height sets the pitch.
  Ref<GameObject> LevelPrefab;
  // The container the entries go under.
  Ref<RectTransform> Canvas;

  void Fields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace corvel
