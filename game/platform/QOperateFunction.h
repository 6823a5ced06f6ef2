#pragma once
// Reacts to the host's operation events: "Lucky bag rain" and "Random props" each instantiate
// their mini-game launcher template under this object.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class QOperateFunction : public Component {
public:
  static constexpr const char* kLuckyBagRain = "Lucky bag rain";
  static constexpr const char* kRandomProps = "Random props";

  Ref<GameObject> LBR;  // the lucky-bag rain launcher template
  Ref<GameObject> RP;   // the random-props launcher template

  void Fields(FieldVisitor& v) override;
  // The launcher made, or null for other types (or a missing template).
  GameObject* AcceptOperate(const std::string& type);
};

}  // namespace corvel
