#pragma once
// One entry of the menu's level list: the level's picture, name and text in the language, and
// the advert marker over a level that is unlocked by watching a video (the sandbox and the team
// levels; the others are free). Choosing it makes it the level the menu starts and goes back to
// the page before the list.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class RawImage;
class UIText;
struct LevelPreset;

class GUILevelPresetSelector : public Component {
public:
  static constexpr const char* kSandboxKey = "sandbox";
  static constexpr const char* kTeamDeathmatchKey = "doublematch";

  // Set by the list; points into the level registry.
  const LevelPreset* Level = nullptr;
  Ref<RawImage> Icon;
  Ref<UIText> Name;
  Ref<UIText> Detail;
  int Index = 0;
  Ref<GameObject> Ad;
  // The entry's own button (choose) and the marker's (watch the video).
  Ref<Button> selectButton;
  Ref<Button> videoButton;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  void Select();
  void VideoLevel();
  void AdIconselect();

  static bool IsSandbox(const LevelPreset& level);
  static bool IsTeamDeathmatch(const LevelPreset& level);
};

}  // namespace corvel
