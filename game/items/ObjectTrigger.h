#pragma once
// A scene object that answers the interaction ray: it remembers the character that used it for
// as long as that character stays within DistanceLimit (OnStay each frame), and lets go of it
// when it walks away (OnExit).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace corvel {

class GameObject;

class ObjectTrigger : public Component {
public:
  std::string ActiveText = "Interactive";
  std::string ActiveTextch = " 交互 ";
  float DistanceLimit = 2;
  Vector3 Offset;
  Ref<GameObject> characterTemp;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  void Start() override;
  void Update() override;

  virtual void OnStay();
  virtual void OnExit();
  // Server: a character used the object.
  virtual void Pickup(GameObject* character);
  // Shows the HUD's marker at the object; the HUD arrives later (the ray keeps who answered).
  void GetInfo();
};

}  // namespace corvel
