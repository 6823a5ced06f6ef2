#include "game/items/ItemComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/items/ApplyFood.h"
#include "game/items/CharacterInventory.h"
#include "game/items/Crosshair.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/FPSItemPlacing.h"
#include "game/items/FPSItemThrow.h"
#include "game/items/FPSItemUsing.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/ItemData.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemToggleEquipment.h"
#include "game/items/ItemWeaponEquipment.h"
#include "game/items/ItemSticker.h"
#include "game/items/ObjectPlacing.h"
#include "game/items/ObjectSpawn.h"

namespace corvel {

void RegisterItemComponents(ComponentRegistry& registry) {
  registry.Register<ApplyFood>();
  registry.Register<CharacterInventory>();
  registry.Register<Crosshair>();
  registry.Register<FPSItemEquipment>();
  registry.Register<FPSItemPlacing>();
  registry.Register<FPSItemThrow>();
  registry.Register<FPSItemUsing>();
  registry.Register<FPSWeaponEquipment>();
  registry.Register<ItemData>();
  registry.Register<ItemEquipment>();
  registry.Register<ItemManager>();
  registry.Register<ItemToggleEquipment>();
  registry.Register<ItemWeaponEquipment>();
  registry.Register<ItemSticker>();
  registry.Register<ObjectPlacing>();
  registry.Register<ObjectSpawn>();
}

}  // namespace corvel
