#include "game/items/DoorFrame.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace corvel {

void DoorFrame::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("animator", animator);
  v("IsOpen", IsOpen);
  v("timeTemp", timeTemp);
  v("Cooldown", Cooldown);
  v("DoorKey", DoorKey);
  v("audioSource", audioSource);
}

void DoorFrame::Messages(MessageTable& t) {
  t.On("Access", &DoorFrame::Access);
}

void DoorFrame::NetOperations(net::NetOperationTable& t) { net::NetworkBehaviour::NetOperations(t); }

void DoorFrame::Start() {
  if (!audioSource) audioSource = gameObject().GetComponentInChildren<AudioSource>();
  if (!animator) animator = gameObject().GetComponentInChildren<Animator>();
  // A joining peer shows the door as it is, without the sound of it moving.
  started_ = true;
  Show(IsOpen.Get(), false);
}

void DoorFrame::AccessDoor(const std::string& key) {
  if (Identity() && !IsServer()) return;
  if (key != DoorKey) return;
  const float now = world().Time().Time();
  // The first use needs no wait, however early in the session it comes.
  if (toggled_ && now <= timeTemp + Cooldown) return;
  toggled_ = true;
  IsOpen = !IsOpen.Get();
  timeTemp = now;
  // A host's write ran the hook already; a dedicated server shows it here.
  Show(IsOpen.Get(), true);
}

void DoorFrame::Access() { AccessDoor(DoorKey); }

void DoorFrame::OnDoorOpen(bool open) {
  IsOpen = open;
  Show(open, true);
}

void DoorFrame::Show(bool open, bool withSound) {
  if (!started_) return;
  if (Animator* a = animator.Get()) a->SetBool("IsOpen", open);
  const bool changed = open != shown_;
  shown_ = open;
  if (withSound && changed)
    if (AudioSource* source = audioSource.Get()) source->Play();
}

}  // namespace corvel
