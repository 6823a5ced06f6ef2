/*
 * Tracks one character at a time through characterTemp: Pickup sets it, Update measures the
 * distance each frame and calls OnStay or OnExit, and OnExit clears it. While it is empty Update
 * does nothing.
 */
#include "game/items/ObjectTrigger.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace corvel {

void ObjectTrigger::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ActiveText", ActiveText);
  v("ActiveTextch", ActiveTextch);
  v("DistanceLimit", DistanceLimit);
  v("Offset", Offset);
  v("characterTemp", characterTemp);
}

void ObjectTrigger::Messages(MessageTable& t) {
  // Virtual: a subclass's own answer runs through the base's entry.
  t.On("Pickup", &ObjectTrigger::Pickup);
  t.On("GetInfo", &ObjectTrigger::GetInfo);
}

void ObjectTrigger::Start() {}

void ObjectTrigger::Update() {
  GameObject* who = characterTemp.Get();
  if (!who) return;
  // Offset shifts the character's position, not the trigger's. A distance equal to DistanceLimit
  // still counts as staying.
  const float d = Vector3::Distance(transform().Position(), who->transform().Position() + Offset);
  if (d > DistanceLimit) OnExit();
  else OnStay();
}

void ObjectTrigger::OnStay() {}

// An override that does not clear characterTemp is called again every frame while the character is
// out of range.
void ObjectTrigger::OnExit() { characterTemp.Reset(); }

// A second user replaces the first without an OnExit call.
void ObjectTrigger::Pickup(GameObject* character) { characterTemp = character; }

void ObjectTrigger::GetInfo() {}

}  // namespace corvel
