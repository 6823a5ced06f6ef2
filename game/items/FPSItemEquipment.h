#pragma once
// Base of every first-person held object: the copy of an item's ItemFPS template that sits in
// the character's first-person holder while the item is in the hands. The fire, aim and reload
// buttons reach it through the virtual slots below; subclasses turn them into shots, throws, uses
// and placings.

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace corvel {

struct ItemCollector;

class FPSItemEquipment : public Component {
public:
  std::string ItemID;
  int ItemIndex = 0;
  // Status text the HUD shows next to the held item.
  std::string Info;
  // The inventory entry this object stands for (guns).
  std::shared_ptr<ItemCollector> CollectorSlot;
  bool OnFire1 = false;
  bool OnFire2 = false;
  bool IsVisible = true;

  void Fields(FieldVisitor& v) override;

  virtual void Trigger();
  virtual void Trigger2();
  virtual void OnTriggerRelease();
  virtual void OnTrigger2Release();
  virtual bool Reload();
  virtual void ReloadComplete();
  virtual void OnAction();

  // Shows (true) or hides every renderer under the object.
  void Hide(bool visible);
  void SetItemID(const std::string& id);

private:
  // What Hide last did to the renderers: -1 nothing yet, 0 hidden, 1 shown.
  int renderersShown_ = -1;
};

}  // namespace corvel
