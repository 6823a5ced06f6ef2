/*
 * Keeps an index into the options, shows its text in a caption and builds the open list out of
 * ordinary UI objects. A click toggles between Show, which creates blocker, list and rows under
 * the root canvas, and Hide, which destroys them. A row's click closes the list and then goes
 * through SetValue. list_ doubles as the open state, and rows_ is filled and cleared along with
 * it.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace corvel {

namespace {

RectTransform* AddRect(World& world, const char* name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                       Vector2 pivot, Vector2 position, Vector2 sizeDelta) {
  GameObject* go = world.CreateGameObject(name, &parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = sizeDelta;
  return rt;
}

}  // namespace

void Dropdown::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("options", options);
  v("value", value_);
  v("captionText", captionText);
  v("rowHeight", rowHeight);
  v("fontSize", fontSize);
  v("listColor", listColor);
  v("rowColor", rowColor);
  v("currentRowColor", currentRowColor);
  v("rowTextColor", rowTextColor);
}

void Dropdown::OnEnable() {
  Selectable::OnEnable();
  // A loaded value may not fit the options, so it is clamped here, without raising onValueChanged.
  value_ = Clamp(value_);
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  // The list hangs under the root canvas, not under this object, so it has to be closed
  // explicitly.
  Hide();
  Selectable::OnDisable();
}

void Dropdown::LateUpdate() {
  GameObject* list = list_.Get();
  Transform* root = list ? list->transform().Parent() : nullptr;
  // The list is itself a child of root, so the last index is valid. Siblings are reordered only
  // when something else has taken the last place.
  if (root && root->GetChild(root->ChildCount() - 1) != &list->transform()) list->transform().SetAsLastSibling();
}

int Dropdown::Clamp(int index) const {
  // std::clamp needs its low bound at or below the high one, so the empty case leaves first. With
  // 3 options, 7 becomes 2 and -4 becomes 0.
  if (options.empty()) return -1;
  return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void Dropdown::Set(int index, bool notify) {
  const int v = Clamp(index);
  // The comparison uses the clamped index: with 3 options and value 2, setting 9 raises nothing.
  // The caption is still refreshed, since the option's text may have changed.
  if (v == value_) {
    RefreshShownValue();
    return;
  }
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged.Raise(value_);
}

void Dropdown::SetOptions(std::vector<std::string> values) {
  // Open rows show the old options and carry their indices, so the list closes before the swap.
  Hide();
  options = std::move(values);
  // A value of -1, left from having no options, moves to the first option once there is one.
  value_ = Clamp(value_ < 0 ? 0 : value_);
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (UIText* caption = captionText.Get()) caption->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : "";
}

GameObject* Dropdown::Row(int index) const {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[static_cast<size_t>(index)].Get();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::Show() {
  if (IsExpanded() || options.empty()) return;
  RectTransform* own = RectTransform::Of(gameObject());
  Canvas* canvas = own ? own->RootCanvas() : nullptr;
  RectTransform* root = canvas ? RectTransform::Of(canvas->gameObject()) : nullptr;
  if (!root) return;
  World& w = world();

  // The blocker covers the whole canvas: a click on it closes the list and reaches nothing else.
  RectTransform* blocker = AddRect(w, "Dropdown Blocker", root->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* shade = blocker->gameObject().AddComponent<UIImage>();
  // Invisible, yet still a raycast target, which is what lets the blocker catch clicks.
  shade->color = Color{0, 0, 0, 0};
  // The click handlers hold a Ref rather than this, so they do nothing once the dropdown is gone.
  Ref<Dropdown> self(this);
  blocker->gameObject().AddComponent<Button>()->onClick.Subscribe([self] {
    if (Dropdown* d = self.Get()) d->Hide();
  });
  list_ = &blocker->gameObject();

  // Where the dropdown's bottom (or top) edge is, in the blocker's units (the whole canvas's).
  const UiRect r = own->rect();
  const Affine2 toCanvas = own->LocalToCanvas();
  const Vector2 bottomLeft = toCanvas.Apply({r.xMin(), r.yMin()}), bottomRight = toCanvas.Apply({r.xMax(), r.yMin()});
  const Vector2 topLeft = toCanvas.Apply({r.xMin(), r.yMax()});
  const float width = (bottomRight - bottomLeft).Magnitude();
  const float height = rowHeight * static_cast<float>(options.size());
  // Opens upward only when the list does not fit below and does fit above. Five rows of 28 need
  // 140 units: with the bottom edge at 100 they would end at -40, so the list goes above if the
  // top edge plus 140 stays within the canvas height.
  const bool below = bottomLeft.y - height >= 0 || topLeft.y + height > canvas->Size().y;
  RectTransform* list = AddRect(w, "Dropdown List", blocker->transform(), {0, 0}, {0, 0}, {0, below ? 1.0f : 0.0f},
                                below ? bottomLeft : topLeft, {width, height});
  list->gameObject().AddComponent<UIImage>()->color = listColor;

  rows_.clear();
  for (size_t i = 0; i < options.size(); ++i) {
    // Rows stretch across the list and hang from its top edge: at height 28, row 2 starts 56 units
    // down.
    RectTransform* row = AddRect(w, "Item", list->transform(), {0, 1}, {1, 1}, {0.5f, 1},
                                 {0, -rowHeight * static_cast<float>(i)}, {0, rowHeight});
    const bool current = static_cast<int>(i) == value_;
    row->gameObject().AddComponent<UIImage>()->color = current ? currentRowColor : rowColor;
    auto* button = row->gameObject().AddComponent<Button>();
    const int index = static_cast<int>(i);
    button->onClick.Subscribe([self, index] {
      if (Dropdown* d = self.Get()) {
        // Closing first means that onValueChanged handlers find the dropdown already collapsed.
        d->Hide();
        d->SetValue(index);
      }
    });
    // 16 units narrower than the row and shifted 4 right: a margin of 12 on the left and 4 on the
    // right.
    RectTransform* labelRect = AddRect(w, "Item Label", row->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {4, 0}, {-16, 0});
    auto* label = labelRect->gameObject().AddComponent<UIText>();
    label->text = options[i];
    label->fontSize = fontSize;
    label->alignment = TextAnchor::MiddleLeft;
    label->color = rowTextColor;
    label->wrap = false;
    label->richText = false;
    label->raycastTarget = false;
    rows_.emplace_back(&row->gameObject());
  }
}

void Dropdown::Hide() {
  if (GameObject* list = list_.Get()) world().Destroy(list);
  list_ = nullptr;
  rows_.clear();
}

}  // namespace corvel
