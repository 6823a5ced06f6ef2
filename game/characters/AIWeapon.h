#pragma once
// On a bot's first-person holder: a weapon attached there is made fit for a bot: unlimited
// ammunition, not shown, silent in first person, and aimed by the bot's Pointer.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"

namespace corvel {

class FPSWeaponEquipment;
class GameObject;

class AIWeapon : public Component {
public:
  Ref<FPSWeaponEquipment> EquippedWeapon;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);

  void OnAttached(GameObject* item);
};

}  // namespace corvel
