#pragma once
// The local wrapper a placeable item may place instead of a networked object: when it starts it
// makes its Item where it stands, hands it the item key and unique id, and goes.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class ObjectSpawn : public Component {
public:
  std::string ItemID;
  std::string ItemUID;
  Ref<GameObject> Item;
  int Group = 2;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  void Start() override;

  void SetItemID(std::string id);
  void SetItemUID(std::string uid);
  void GenItemUID();
  std::string GetUniqueID() const;
};

}  // namespace corvel
