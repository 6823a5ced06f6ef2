#pragma once
// The slot kinds of the body: which models a sticker takes (stored as int in templates and texts).

namespace corvel {

enum class EquipType : int {
  None = 0,
  PrimaryUse = 1,  // the hand slot showing the item in use in third person
  Head = 2,
  Armor = 3,
  BackPack = 4,
  Foot = 5,
  FPSItemView = 6,  // the first-person view holder
  PrimaryGun = 7,
  SecondaryGun = 8,
  MeleeWeapon = 9,
  Grenade = 10,
  Use = 11,
};

}  // namespace corvel
