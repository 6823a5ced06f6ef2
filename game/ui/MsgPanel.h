#pragma once
// A short message that goes away by itself.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class UIText;

class MsgPanel : public BasePanel {
public:
  Ref<UIText> message;

  void Fields(FieldVisitor& v) override;
  void Init() override {}
  // Shows `msg` and hides the panel after `seconds` of real time.
  void SendMsg(const std::string& msg, float seconds);

private:
  Routine HideAfter(float seconds);
  RoutineId hiding_ = 0;
};

}  // namespace corvel
