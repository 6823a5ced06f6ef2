#pragma once
// What a consumable does to the one who uses it, as the server's account of a player's inventory
// sees it: the consumption commands ask CharacterInventory::SpendOnEffect before they apply an
// effect, and the effect templates say how much of each effect one item gives.

namespace corvel {

enum class ConsumableEffect { Heal, Pill, Food, Water };

inline constexpr int kConsumableEffectCount = 4;

// Implemented by the effect object of a consumable (found on the template with GetComponent).
class ConsumableEffects {
public:
  virtual ~ConsumableEffects() = default;
  virtual int EffectAmount(ConsumableEffect effect) const = 0;
};

}  // namespace corvel
