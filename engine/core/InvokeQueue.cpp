#include "engine/core/InvokeQueue.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace corvel {

namespace {
// Bounds the catch-up of a very short period after a long frame.
constexpr int kMaxCallsPerFrame = 100;
}  // namespace

void InvokeQueue::Add(Component& owner, std::string_view name, double due, float period, std::function<void()> fn) {
  entries_.push_back({Ref<Component>(&owner), &owner, std::string(name), due, period, std::move(fn)});
}

void InvokeQueue::Cancel(const Component& owner, std::string_view name) {
  for (Entry& e : entries_)
    if (e.key == &owner && (name.empty() || e.name == name)) e.cancelled = true;
}

bool InvokeQueue::IsInvoking(const Component& owner, std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !e.cancelled && e.key == &owner && e.owner && (name.empty() || e.name == name);
  });
}

void InvokeQueue::Run(double now) {
  // Calls may add or cancel entries: index loop over the entries that existed at the start.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    for (int calls = 0; calls < kMaxCallsPerFrame; ++calls) {
      Entry& e = entries_[i];
      if (e.cancelled || !e.owner || e.due > now) break;
      if (e.period < 0) {
        e.cancelled = true;
      } else {
        e.due += std::max(e.period, 0.0f);
        if (e.period <= 0) calls = kMaxCallsPerFrame;  // a zero period runs once a frame
      }
      std::function<void()> fn = e.fn;  // the vector may grow while it runs
      fn();
    }
  }
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled || !e.owner; });
}

}  // namespace corvel
