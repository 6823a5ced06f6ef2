#pragma once
// A networked door. The server toggles IsOpen (at most once per Cooldown of game time, and only
// with the right key); every peer shows the change through the animator's "IsOpen" bool and
// plays the door's sound.

#include <string>

#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"

namespace corvel {

class Animator;
class AudioSource;

class DoorFrame : public net::NetworkBehaviour {
public:
  Ref<Animator> animator;
  net::SyncVar<bool> IsOpen{this, false, &DoorFrame::OnDoorOpen};
  // Game time of the last toggle.
  float timeTemp = 0;
  float Cooldown = 0.5f;
  std::string DoorKey;
  Ref<AudioSource> audioSource;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<DoorFrame>(); }

  void Start() override;

  // Server: toggles the door when `key` is its key and the cooldown has passed.
  void AccessDoor(const std::string& key);
  void Access();
  void OnDoorOpen(bool open);

private:
  // Sets the animator to `open`; the sound plays only when what is shown changes.
  void Show(bool open, bool withSound);

  bool shown_ = false;
  bool started_ = false;
  bool toggled_ = false;
};

}  // namespace corvel
