#pragma once
// The item registry: every item kind in a fixed order. It numbers the definitions when it wakes
// (key Suffix + index, "CV0", "CV1", ...), answers lookups by index, key and name, and registers
// the templates that drops, placed and thrown objects are spawned from. Every peer and every save
// relies on the same list in the same order.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace corvel {

class FPSItemEquipment;
class GameObject;
class ItemData;

class ItemManager : public Component {
public:
  std::vector<Ref<ItemData>> ItemsList;
  // Registry index -> first-person template of that item.
  std::map<int, Ref<FPSItemEquipment>> ItemEquipments;
  std::string Suffix = "CV";
  int itemCount = 0;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  // Lookups: linear scans in index order, the first match wins; not found gives null or -1.
  ItemData* GetItem(int index) const;
  FPSItemEquipment* GetFPSitem(int index) const;
  int GetIndexByID(const std::string& itemid) const;
  int GetIndexByName(const std::string& itemname) const;
  int GetItemIndexByItemData(const ItemData* item) const;
  ItemData* GetItemDataByID(const std::string& itemid) const;
  ItemData* CloneItemDataByIndex(const std::string& itemID) const;
  ItemData* GetItemDataByName(const std::string& itemname) const;
  // The registry's definition of the same kind as `item` (a world pickup maps to its definition).
  ItemData* CloneItemData(const ItemData* item) const;

  // Server: places the object of a placeable item, turned to `normal`.
  void PlacingObject(const std::string& itemid, const Vector3& position, const Vector3& normal);
  // Server: restores a placed object with its known unique id.
  void DirectPlacingObject(const std::string& itemid, const std::string& itemuid, const Vector3& position,
                           const Quaternion& rotation);

private:
  // The object template of a placeable item, or null when any link of the chain is missing.
  GameObject* PlacedTemplate(const std::string& itemid) const;
  GameObject* SpawnPlaced(const GameObject& prefab, const Vector3& position, const Quaternion& rotation);
};

}  // namespace corvel
