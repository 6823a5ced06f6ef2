#pragma once
// A surface that accepts placed objects: those whose keys it shares (with the defaults, every
// placeable fits every area), optionally snapped onto its own position and rotation.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace corvel {

class PlacingArea : public Component {
public:
  // A placed object takes the area's own position and rotation.
  bool Snap = false;
  std::vector<std::string> KeyPair{""};

  void Fields(FieldVisitor& v) override;
  void Start() override;

  bool KeyPairChecker(const std::vector<std::string>& keys) const;
};

}  // namespace corvel
