#pragma once
// A thrown object with a fuse (a grenade): the server ends it after Duration, and where it ends,
// on every peer, it leaves its Spawn (usually an explosion) carrying the thrower's identity.

#include <string>

#include "engine/core/Ref.h"
#include "game/items/DamageBase.h"

namespace corvel {

class GameObject;

class Projectile : public DamageBase {
public:
  float Duration = 3;
  Ref<GameObject> Spawn;
  float timeTemp = 0;
  bool isQuitting = false;

  void Fields(FieldVisitor& v) override;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // Ends the projectile on the network (the server's destruction reaches every client).
  void OnDead();
  void PositionUpdate(const Vector3& position, const Quaternion& rotation, int id2);
};

}  // namespace corvel
