#pragma once
// A multicast event with subscription tokens. Handlers may subscribe or unsubscribe while the
// event is being raised; a handler added during a raise is first called at the next raise.

#include <cstdint>
#include <functional>
#include <vector>

namespace corvel {

template <class... Args>
class Event {
public:
  using Token = uint64_t;
  using Handler = std::function<void(Args...)>;

  Token Subscribe(Handler handler) {
    Token token = next_++;
    slots_.push_back({token, std::move(handler)});
    return token;
  }
  void Unsubscribe(Token token) {
    for (auto& slot : slots_)
      if (slot.token == token) slot.handler = nullptr;
    if (depth_ == 0) Compact();
  }
  void Raise(Args... args) {
    ++depth_;
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
      if (!slots_[i].handler) continue;
      Handler handler = slots_[i].handler;  // the slot may be cleared while it runs
      handler(args...);
    }
    if (--depth_ == 0) Compact();
  }
  size_t HandlerCount() const {
    size_t n = 0;
    for (const auto& slot : slots_) n += slot.handler ? 1 : 0;
    return n;
  }

private:
  void Compact() {
    std::erase_if(slots_, [](const Slot& s) { return !s.handler; });
  }
  struct Slot {
    Token token;
    Handler handler;
  };
  std::vector<Slot> slots_;
  Token next_ = 1;
  int depth_ = 0;
};

}  // namespace corvel
