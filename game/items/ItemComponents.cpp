/*
 * Makes the item components known to the component registry, one call per class. The class is
 * passed as a template argument, which is why the headers of all of them are included here.
 */
#include "game/items/ItemComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/items/ApplyFood.h"
#include "game/items/BoundFX.h"
#include "game/items/BreakableObject.h"
#include "game/items/CharacterInventory.h"
#include "game/items/CharacterItemDroper.h"
#include "game/items/Crosshair.h"
#include "game/items/DamageBase.h"
#include "game/items/DoorFrame.h"
#include "game/items/DoorOpener.h"
#include "game/items/Explosion.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/FPSItemPlacing.h"
#include "game/items/FPSItemThrow.h"
#include "game/items/FPSItemUsing.h"
#include "game/items/FPSRayActive.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/HitMark.h"
#include "game/items/ItemBackpack.h"
#include "game/items/ItemData.h"
#include "game/items/ItemDropAfterDead.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemPickup.h"
#include "game/items/ItemShop.h"
#include "game/items/ItemSpawner.h"
#include "game/items/ItemSticker.h"
#include "game/items/ItemStocker.h"
#include "game/items/ItemToggleEquipment.h"
#include "game/items/ItemWeaponEquipment.h"
#include "game/items/LightFX.h"
#include "game/items/LinkActive.h"
#include "game/items/ObjectPlacing.h"
#include "game/items/ObjectSpawn.h"
#include "game/items/ObjectTrigger.h"
#include "game/items/ObjectsSpawner.h"
#include "game/items/PlacingArea.h"
#include "game/items/Projectile.h"
#include "game/items/ProjectileMove.h"
#include "game/items/TreasureBox.h"

namespace corvel {

// A new component class needs both its include above and a line here. The two lists hold the same
// classes in the same order, sorted with capitals before small letters, so a class missing from
// one of them shows up when they are compared.
void RegisterItemComponents(ComponentRegistry& registry) {
  registry.Register<ApplyFood>();
  registry.Register<BoundFX>();
  registry.Register<BreakableObject>();
  registry.Register<CharacterInventory>();
  registry.Register<CharacterItemDroper>();
  registry.Register<Crosshair>();
  registry.Register<DamageBase>();
  registry.Register<DoorFrame>();
  registry.Register<DoorOpener>();
  registry.Register<Explosion>();
  registry.Register<FPSItemEquipment>();
  registry.Register<FPSItemPlacing>();
  registry.Register<FPSItemThrow>();
  registry.Register<FPSItemUsing>();
  registry.Register<FPSRayActive>();
  registry.Register<FPSWeaponEquipment>();
  registry.Register<HitMark>();
  // ItemBackpack derives from ItemData and still has a line of its own, because each call names
  // just one type.
  registry.Register<ItemBackpack>();
  registry.Register<ItemData>();
  // ItemCollector and ItemDataPackage have no line: they are plain structs held inside other
  // objects, not components.
  registry.Register<ItemDropAfterDead>();
  registry.Register<ItemEquipment>();
  registry.Register<ItemManager>();
  registry.Register<ItemPickup>();
  registry.Register<ItemShop>();
  registry.Register<ItemSpawner>();
  registry.Register<ItemSticker>();
  registry.Register<ItemStocker>();
  registry.Register<ItemToggleEquipment>();
  registry.Register<ItemWeaponEquipment>();
  registry.Register<LightFX>();
  registry.Register<LinkActive>();
  registry.Register<ObjectPlacing>();
  registry.Register<ObjectSpawn>();
  registry.Register<ObjectTrigger>();
  // Comes after ObjectTrigger because the capital T sorts before the small s.
  registry.Register<ObjectsSpawner>();
  registry.Register<PlacingArea>();
  registry.Register<Projectile>();
  registry.Register<ProjectileMove>();
  registry.Register<TreasureBox>();
}

}  // namespace corvel
