#pragma once
// The device's local date and time. Game logic never reads the system clock itself: it asks the
// world's WallClock, whose source tests replace with a clock of their own.
//
//   const WallClock::LocalTime now = WallClock::Of(world).Now();
//   std::string stamp = WallClock::Format(now);  // "2026-12-26 11:52:53.123"
//
// The text form is fixed and culture-free (24-hour, zero-padded, milliseconds), so what one run
// writes the next reads back whatever the device's language.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

class World;

class WallClock {
public:
  using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;
  using Source = std::function<LocalTime()>;

  static WallClock& Of(World& world);
  // The current world's clock.
  static WallClock& Current();

  LocalTime Now() const { return source_ ? source_() : SystemNow(); }
  // Replaces where Now() comes from; an empty source is the system clock again.
  void SetSource(Source source) { source_ = std::move(source); }

  // The system's local time, as the time zone of the process sees it.
  static LocalTime SystemNow();

  // "yyyy-MM-dd HH:mm:ss.fff".
  static std::string Format(LocalTime time);
  // Reads what Format wrote; the fraction may be absent. Nothing for any other text, including
  // a date that does not exist (February 30th) or a time out of range.
  static std::optional<LocalTime> Parse(std::string_view text);

private:
  Source source_;
};

}  // namespace corvel
