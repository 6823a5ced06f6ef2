/*
 * Holds the fixed table that drives the icon tool, which walks it in order, loads each model,
 * draws it from the given view and uses the entry's name for the PNG. Adding an icon means adding
 * a row here. Names have to stay unique, because two rows with the same name would write to the
 * same file and the later one would win.
 */
#include "tools/icongen/IconSet.h"

namespace corvel::icongen {

// Views: guns and blades from their right side, muzzle or point up and to the right; things that
// stand (cans, helmets, boxes) three-quarters from the front and a little above; backpacks from
// behind, where the pack is.
const std::vector<IconEntry>& ItemIcons() {
  // Rows are filled by position: name, template path, then yaw, pitch and tilt, so reordering the
  // fields of `IconEntry` or `IconView` would change their meaning without a compile error. Yaw 0
  // looks at a model's back and 180 at its front, so 200 and 210 are the front turned by 20 and 30
  // degrees. A negative pitch shows more of the top, strongest for the flat field guide at -50.
  // Tilt is used only for the long weapons.
  static const std::vector<IconEntry> icons = {
      {"pistol", "templates/items/models/pistol.json", {90, 0, 30}},
      {"smg", "templates/items/models/smg.json", {90, 0, 30}},
      {"rifle_assault", "templates/items/models/rifle_assault.json", {90, 0, 30}},
      {"shotgun", "templates/items/models/shotgun.json", {90, 0, 30}},
      {"rifle_sniper", "templates/items/models/rifle_sniper.json", {90, 0, 30}},
      {"ammo_9mm", "templates/items/models/ammo_9mm.json", {210, -25, 0}},
      {"ammo_45acp", "templates/items/models/ammo_45acp.json", {210, -25, 0}},
      {"ammo_556", "templates/items/models/ammo_556.json", {210, -25, 0}},
      {"ammo_12ga", "templates/items/models/ammo_12ga.json", {210, -25, 0}},
      {"ammo_762", "templates/items/models/ammo_762.json", {210, -25, 0}},
      {"machete", "templates/items/models/machete.json", {90, 0, 35}},
      {"fire_axe", "templates/items/models/fire_axe.json", {90, 0, 40}},
      {"grenade_frag", "templates/items/models/grenade_frag.json", {200, -15, 0}},
      {"grenade_smoke", "templates/items/models/grenade_smoke.json", {200, -15, 0}},
      {"bandage", "templates/items/models/bandage.json", {30, -30, 0}},
      {"first_aid_kit", "templates/items/models/first_aid_kit.json", {180, -20, 0}},
      {"painkillers", "templates/items/models/painkillers.json", {200, -20, 0}},
      {"canned_beans", "templates/items/models/canned_beans.json", {200, -20, 0}},
      {"biscuits", "templates/items/models/biscuits.json", {200, -20, 0}},
      {"water_bottle", "templates/items/models/water_bottle.json", {200, -20, 0}},
      {"energy_drink", "templates/items/models/energy_drink.json", {200, -20, 0}},
      {"helmet_1", "templates/items/models/helmet_1.json", {210, -20, 0}},
      {"helmet_2", "templates/items/models/helmet_2.json", {210, -20, 0}},
      {"helmet_3", "templates/items/models/helmet_3.json", {210, -20, 0}},
      {"armor_1", "templates/items/models/armor_1.json", {180, -8, 0}},
      {"armor_2", "templates/items/models/armor_2.json", {180, -8, 0}},
      {"armor_3", "templates/items/models/armor_3.json", {180, -8, 0}},
      {"backpack_1", "templates/items/models/backpack_1.json", {20, -10, 0}},
      {"backpack_2", "templates/items/models/backpack_2.json", {20, -10, 0}},
      {"backpack_3", "templates/items/models/backpack_3.json", {20, -10, 0}},
      {"boots", "templates/items/models/boots.json", {120, -20, 0}},
      {"wooden_wall", "templates/items/objects/wooden_wall_placed.json", {200, -25, 0}},
      {"storage_crate", "templates/items/objects/storage_crate_placed.json", {200, -25, 0}},
      {"campfire", "templates/items/objects/campfire_placed.json", {200, -25, 0}},
      {"fuel_can", "templates/items/models/fuel_can.json", {200, -15, 0}},
      {"field_guide", "templates/items/models/field_guide.json", {200, -50, 0}},
  };
  // The table is built on the first call and lives until the program ends, so callers may keep the
  // reference.
  return icons;
}

}  // namespace corvel::icongen
