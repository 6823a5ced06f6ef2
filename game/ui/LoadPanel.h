#pragma once
// The loading bar between the menu and a match: it fills by `speed` every 0.1 s of real time,
// then runs the action it was given, hides itself and tells the advert layer the loading ended.

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Slider;

class LoadPanel : public BasePanel {
public:
  static constexpr float kStep = 0.1f;

  Ref<Slider> slider;
  float speed = 0.1f;

  void Fields(FieldVisitor& v) override;
  void Init() override {}
  // Starts the bar from empty; `done` (may be empty) runs when it is full.
  void StartLoad(std::function<void()> done);

private:
  Routine Fill(std::function<void()> done);
  RoutineId filling_ = 0;
};

}  // namespace corvel
