#pragma once
// A view that asks the host for its icon advert when it starts.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class AdShowNotBtnView : public Component {
public:
  Ref<GameObject> iconCamera;

  void Fields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace corvel
