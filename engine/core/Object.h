#pragma once
// Base of everything that lives in a world and can be destroyed: game objects and components.
// The life token is shared with every Ref to the object, so a Ref reads empty from the moment the
// object is marked for destruction, while its memory stays valid until the end of the frame.

#include <cstdint>
#include <memory>

namespace corvel {

class World;

struct LifeToken {
  bool alive = true;
};

class Object {
public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // False once Destroy marked the object (or its owner); never true again.
  bool IsAlive() const { return life_->alive; }
  uint64_t InstanceId() const { return instanceId_; }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }

protected:
  void MarkDead() { life_->alive = false; }

private:
  std::shared_ptr<LifeToken> life_;
  uint64_t instanceId_;
};

// True when the object exists and has not been destroyed.
inline bool IsAlive(const Object* object) { return object && object->IsAlive(); }

}  // namespace corvel
