#pragma once
// An advert icon button that the store channel may hide: when one starts it asks for the channel
// information, and the answer shows or hides every such icon in the scene.

#include "engine/core/Component.h"

namespace corvel {

class AdShowIcon : public Component {
public:
  void Start() override;
  // Shows or hides this icon's object.
  void ChengeShow(bool show);
};

}  // namespace corvel
