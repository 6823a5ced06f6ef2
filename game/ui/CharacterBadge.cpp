/*
 * Ties the buttons of one list entry to the canvas that drew it. Play hands over the badge's own
 * copy of the save record, while preview and delete send only Index, a position in the canvas's
 * list. That position is good only until the next redraw, which replaces every badge.
 */
#include "game/ui/CharacterBadge.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UIText.h"
#include "game/platform/AdShow.h"
#include "game/ui/BasePanel.h"
#include "game/ui/CharacterCreatorCanvas.h"
#include "game/ui/Popup.h"

namespace corvel {

void CharacterBadge::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("GUIImage", GUIImage);
  v("GUIName", GUIName);
  v("GUIType", GUIType);
  v("CharacterData", CharacterData);
  v("Index", Index);
  v("CharacterCreatorS", CharacterCreatorS);
  v("playButton", playButton);
  v("previewButton", previewButton);
  v("deleteButton", deleteButton);
}

void CharacterBadge::Start() {
  BasePanel::OnClick(playButton, [this] { PlayThisCharacter(); });
  BasePanel::OnClick(previewButton, [this] {
    if (CharacterCreatorS) CharacterCreatorS->PreviewCharacter(Index);
  });
  // A saved character and its progress go for good: the player says so first.
  BasePanel::OnClick(deleteButton, [this] {
    Popup* popup = Popup::Pop();
    if (!popup) return Delete();
    // The answer may come after a redraw has destroyed this badge, so the callback holds a Ref and
    // tests it before deleting.
    Ref<CharacterBadge> self = this;
    const std::string& name = CharacterData.PlayerName;
    popup->Asking(AdShow::AdFanYi("删除角色 " + name + "？", "Delete " + name + "?"),
                  [self] { if (self) self->Delete(); }, [] {});
  });
}

void CharacterBadge::Delete() {
  if (CharacterCreatorS) CharacterCreatorS->RemoveCharacter(Index);
}

void CharacterBadge::PlayThisCharacter() {
  // A record without a name counts as no character and is not played.
  if (CharacterCreatorS && !CharacterData.PlayerName.empty()) CharacterCreatorS->SelectCharacter(CharacterData);
}

}  // namespace corvel
