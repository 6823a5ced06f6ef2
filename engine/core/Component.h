#pragma once
// A behaviour attached to a game object. The world calls its handlers:
//   Awake       once, when its object is first active (inside the instantiation or activation)
//   OnEnable    each time it becomes enabled on an active object
//   Start       once, before its first Update and after every Awake of that frame
//   FixedUpdate each fixed step; Update and LateUpdate each frame
//   OnGUI       once per drawn frame, after the world's render (immediate-mode overlays)
//   OnDisable   each time it stops being enabled and active
//   OnDestroy   at the end of the frame it was destroyed in (only if it had woken)
// Handlers run only on live, enabled components of objects active in the hierarchy.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/MessageTable.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace corvel {

class FieldVisitor;
class GameObject;
class Transform;
class World;

class Component : public Object {
public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;
  const ComponentType& Type() const { return *type_; }
  const std::string& Name() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Live, enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Lookups on the own object (see GameObject for the rules).
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  bool CompareTag(std::string_view tag) const;
  bool SendMessage(std::string_view name, const MessageArg& arg = {},
                   SendMessageOptions options = SendMessageOptions::DontRequireReceiver) const;
  bool SendMessageUpwards(std::string_view name, const MessageArg& arg = {},
                          SendMessageOptions options = SendMessageOptions::DontRequireReceiver) const;

  // Timers by method name (a no-argument handler of the class's message table), on scaled time.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float period);
  // Same, calling `fn`; `name` is what CancelInvoke and IsInvoking match.
  void Invoke(std::string_view name, float delay, std::function<void()> fn);
  void InvokeRepeating(std::string_view name, float delay, float period, std::function<void()> fn);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

  // Routines run until their first wait inside this call; they stop with the component's
  // destruction and when its object is deactivated.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Serialised fields, listed once (see FieldVisitor).
  virtual void Fields(FieldVisitor& visitor);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

private:
  friend class GameObject;
  friend class World;
  friend class ObjectTreeBuilder;

  GameObject* gameObject_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool startQueued_ = false;
  bool pendingDelete_ = false;
};

}  // namespace corvel

#include "engine/core/GameObject.h"
