#pragma once
// Delayed and repeating calls by name on scaled game time (Invoke, InvokeRepeating). A call
// goes with its component: once that is destroyed, its calls are dropped.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace corvel {

class Component;

class InvokeQueue {
public:
  // period < 0: once.
  void Add(Component& owner, std::string_view name, double due, float period, std::function<void()> fn);
  // An empty name cancels every call of the owner.
  void Cancel(const Component& owner, std::string_view name);
  bool IsInvoking(const Component& owner, std::string_view name) const;
  // Calls everything due at `now`; a repeating call that fell behind catches up.
  void Run(double now);
  size_t Size() const { return entries_.size(); }

private:
  struct Entry {
    Ref<Component> owner;
    const Component* key;
    std::string name;
    double due;
    float period;
    std::function<void()> fn;
    bool cancelled = false;
  };
  std::vector<Entry> entries_;
};

}  // namespace corvel
