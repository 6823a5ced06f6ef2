#pragma once
// The phone's host application as the engine sees it: commands go out as a name and one text,
// events come back as a name and one text. Whatever thread a host answers on, events wait in a
// queue until Poll, which the main loop calls once per frame, hands them to the sink.

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace corvel {

class HostBridge {
public:
  using EventSink = std::function<void(const std::string& name, const std::string& text)>;

  virtual ~HostBridge() = default;

  virtual void Send(const std::string& command, const std::string& parameter) = 0;

  // The owner's receiver; events that arrive while there is none are logged and dropped.
  void SetEventSink(EventSink sink) { sink_ = std::move(sink); }

  // Advances the host by `unscaledDelta` real seconds, then delivers the queued events and warnings
  // in arrival order, on the caller's thread. Events posted while delivering wait for the next poll.
  void Poll(float unscaledDelta);

protected:
  // Thread-safe: queue an event, or a warning to be logged on the main thread.
  void PostEvent(std::string name, std::string text);
  void PostWarning(std::string message);
  // The host's own per-frame work (countdowns), before delivery.
  virtual void Advance(float /*unscaledDelta*/) {}

private:
  struct Item {
    bool warning = false;
    std::string name;
    std::string text;
  };
  std::mutex mutex_;
  std::deque<Item> queue_;
  EventSink sink_;
};

}  // namespace corvel
