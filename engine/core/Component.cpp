/*
 * Ties a component to its game object and, for timers and routines, to the schedulers of the
 * world. The timer calls all end in the last InvokeRepeating, which adds the entry. While a
 * constructor runs, gameObject_ and type_ are still null, so calls that go through them must wait
 * until the component is attached.
 */
#include "engine/core/Component.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::Name() const { return gameObject_->Name(); }

void Component::Fields(FieldVisitor&) {}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes.
  if (!IsAlive() || !gameObject_->ActiveInHierarchy()) return;
  if (enabled) world().EnableComponent(*this);
  else world().DisableComponent(*this);
}

bool Component::IsActiveAndEnabled() const { return IsAlive() && enabled_ && gameObject_->ActiveInHierarchy(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::SendMessage(std::string_view name, const MessageArg& arg, SendMessageOptions options) const {
  return gameObject_->SendMessage(name, arg, options);
}

bool Component::SendMessageUpwards(std::string_view name, const MessageArg& arg, SendMessageOptions options) const {
  return gameObject_->SendMessageUpwards(name, arg, options);
}

// The period of -1 stands for a timer that does not repeat.
void Component::Invoke(std::string_view method, float delay) { InvokeRepeating(method, delay, -1.0f); }

void Component::InvokeRepeating(std::string_view method, float delay, float period) {
  const MessageTable::Entry* entry = type_->messages.Find(method);
  // A handler that needs an argument is refused, as a timer has none to pass.
  if (!entry || !entry->takesNoArgument) {
    LogError(Str("Trying to Invoke method: ", type_->name, ".", method, " couldn't be called."));
    return;
  }
  InvokeRepeating(method, delay, period, [this, entry] { entry->handler(*this, MessageArg{}); });
}

void Component::Invoke(std::string_view name, float delay, std::function<void()> fn) {
  InvokeRepeating(name, delay, -1.0f, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float delay, float period, std::function<void()> fn) {
  if (!IsAlive()) return;
  World& w = world();
  // The due time is absolute: at 12.5 s, a delay of 2 gives 14.5. TimeExact is the frame's time
  // even inside a fixed step, where Time() gives the step's.
  w.Invokes().Add(*this, name, w.Time().TimeExact() + delay, period, std::move(fn));
}

void Component::CancelInvoke() { world().Invokes().Cancel(*this, {}); }
void Component::CancelInvoke(std::string_view name) {
  // CancelInvoke() hands Cancel an empty name, so one given here is dropped instead of having the
  // same effect.
  if (!name.empty()) world().Invokes().Cancel(*this, name);
}
bool Component::IsInvoking(std::string_view name) const { return world().Invokes().IsInvoking(*this, name); }

RoutineId Component::StartRoutine(Routine routine) {
  // Stricter than timers, which need only a live component; the enabled flag is not checked. A
  // refused routine yields id 0.
  if (!IsAlive() || !gameObject_->ActiveInHierarchy()) {
    LogError(Str("Routine couldn't be started because the game object '", Name(), "' is inactive!"));
    return 0;
  }
  return world().Routines().Start(*this, std::move(routine), world().Time());
}

void Component::StopRoutine(RoutineId id) { world().Routines().Stop(id); }
void Component::StopAllRoutines() { world().Routines().StopAll(*this); }

}  // namespace corvel
