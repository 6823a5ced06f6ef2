#pragma once
// A climbable volume: put it on an object with a trigger collider in front of a wall. Each
// physics step a character's capsule stays inside, that character's motor climbs at ClimbSpeed,
// but only where the motor is driven (other peers just follow the samples).

#include "engine/core/Component.h"

namespace corvel {

class Collider;

class Ladder : public Component {
public:
  // Metres per second upwards.
  float ClimbSpeed = 3;

  static void Messages(MessageTable& t);
  void Fields(FieldVisitor& v) override;

  void OnTriggerEnter(Collider* other);
  void OnTriggerStay(Collider* other);

private:
  void ClimbWith(Collider* other);
};

}  // namespace corvel
