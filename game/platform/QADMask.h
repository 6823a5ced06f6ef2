#pragma once
// The advert mask: its view is hidden when it starts and whenever the host sends the mask event.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class QADMask : public Component {
public:
  Ref<GameObject> View;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  // The value is not used.
  void Show(const std::string& val);
};

}  // namespace corvel
