/*
 * Carries events and warnings from posting threads to the polling one through a single
 * mutex-guarded queue, which keeps the two kinds in order.
 */
#include "engine/platform/HostBridge.h"

#include "engine/core/Log.h"

namespace corvel {

void HostBridge::PostEvent(std::string name, std::string text) {
  std::lock_guard lock(mutex_);
  queue_.push_back({false, std::move(name), std::move(text)});
}

void HostBridge::PostWarning(std::string message) {
  std::lock_guard lock(mutex_);
  queue_.push_back({true, std::move(message), {}});
}

void HostBridge::Poll(float unscaledDelta) {
  // Runs first, so events it posts go out in this same poll.
  Advance(unscaledDelta);
  std::deque<Item> items;
  {
    std::lock_guard lock(mutex_);
    // Delivery runs without the lock, so a sink may cause new posts without deadlock.
    items.swap(queue_);
  }
  for (Item& item : items) {
    if (item.warning) {
      LogWarning(item.name);
    } else if (sink_) {
      sink_(item.name, item.text);
    } else {
      LogWarning(Str("Host event '", item.name, "' arrived with no receiver; dropped"));
    }
  }
}

}  // namespace corvel
