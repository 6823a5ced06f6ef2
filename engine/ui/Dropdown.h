#pragma once
// A choice among options. A click opens a list of the options as rows under it (above it when
// there is no room below), kept the last child of its root canvas while open so it draws over
// everything else, even what is added later; behind it a blocker covers the canvas. A click on a row picks it and
// closes the list; a click anywhere else only closes it. The caption shows the picked option.
// onValueChanged is raised once per change of the index.
//
//   viewSelect->onValueChanged.Subscribe([this](int index) { OnViewSelected(index); });

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace corvel {

class UIText;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
  std::vector<std::string> options;
  Ref<UIText> captionText;
  // The rows' look, in canvas units.
  float rowHeight = 28;
  float fontSize = 14;
  Color listColor{0.15f, 0.15f, 0.15f, 0.95f};
  Color rowColor{0.22f, 0.22f, 0.22f, 1};
  Color currentRowColor{0.3f, 0.45f, 0.7f, 1};
  Color rowTextColor = Color::White();

  Event<int> onValueChanged;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // -1 with no options.
  int Value() const { return value_; }
  // Clamped to the options.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void SetOptions(std::vector<std::string> values);
  // Puts the option of the value in the caption (after changing options by hand).
  void RefreshShownValue();

  bool IsExpanded() const { return static_cast<bool>(list_); }
  void Show();
  void Hide();
  // The list's rows while it is open (row i shows option i).
  GameObject* ListRoot() const { return list_.Get(); }
  GameObject* Row(int index) const;

  void OnPointerClick(PointerEventData& e) override;

private:
  void Set(int index, bool notify);
  int Clamp(int index) const;

  int value_ = 0;
  Ref<GameObject> list_;  // the blocker; the list and its rows are under it
  std::vector<Ref<GameObject>> rows_;
};

}  // namespace corvel
