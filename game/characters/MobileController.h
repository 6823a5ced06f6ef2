#pragma once
// The on-screen controls to the first-person controller of this device's character, every
// frame: the controls show only while there is a character to play, the move stick and the
// jump and fire buttons are read by name, and the other on-screen buttons call the methods
// below.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class FPSController;
class GameObject;

class MobileController : public Component {
public:
  // Scales the look stick ("Touch X"/"Touch Y") into look input.
  float AimSensitivity = 0.1f;
  // The objects shown and hidden; when none are set, every child of this object.
  std::vector<Ref<GameObject>> controls;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // On-screen button bindings.
  void SwithView();
  void SwithSideView();
  void OpenMap();
  void OpenInventory();
  void Zoom();
  void Interactive();
  void Reload();

private:
  static FPSController* Controller();
  void ShowControls(bool show);
};

}  // namespace corvel
