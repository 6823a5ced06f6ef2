#pragma once
// The effect of food and medicine, made by the item in use: when it starts it heals and feeds the
// character it sits under, then goes. The server's account of a player's items reads from it how
// much one item gives.

#include <cstdint>

#include "engine/core/Component.h"
#include "game/items/ConsumableEffect.h"

namespace corvel {

class ApplyFood : public Component, public ConsumableEffects {
public:
  // Pill charge given (health a point a second).
  uint8_t DrinkPlus = 10;
  // Health given at once.
  uint8_t HealthPlus = 10;
  // Food and water given.
  uint8_t FoodPlus = 0;
  uint8_t WaterPlus = 0;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  int EffectAmount(ConsumableEffect effect) const override;
};

}  // namespace corvel
