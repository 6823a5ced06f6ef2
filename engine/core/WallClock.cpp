/*
 * Converts between the device's local time, a millisecond time point and a fixed text form. Format
 * and Parse mirror each other: Parse walks the text with one cursor that Digits and Literal
 * advance, then range-checks the numbers before building a time. Failure gives an empty optional,
 * not an exception.
 */
#include "engine/core/WallClock.h"

#include <cstdio>
#include <ctime>

#include "engine/core/World.h"

namespace corvel {

namespace {

using namespace std::chrono;

// Reads exactly `width` digits at `at`, moving past them.
bool Digits(std::string_view text, size_t& at, size_t width, int& value) {
  if (at + width > text.size()) return false;
  value = 0;
  for (size_t i = 0; i < width; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  at += width;
  return true;
}

// Moves past `c` only on a match, so a failed call leaves the cursor where it was.
bool Literal(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

WallClock& WallClock::Of(World& world) { return world.Service<WallClock>(); }

WallClock& WallClock::Current() { return Of(CurrentWorld()); }

WallClock::LocalTime WallClock::SystemNow() {
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0: tm_year 126 and tm_mon 11 become 2026 and 12.
  const local_days date{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                        day{static_cast<unsigned>(local.tm_mday)}};
  // time_t has no fraction here, so the milliseconds come from what the conversion to it dropped.
  const milliseconds millis = duration_cast<milliseconds>(now - system_clock::from_time_t(seconds));
  return date + hours{local.tm_hour} + minutes{local.tm_min} + std::chrono::seconds{local.tm_sec} + millis;
}

std::string WallClock::Format(LocalTime time) {
  // floor rounds towards the past, so a time before 1970 still leaves a non-negative time of day.
  const local_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

std::optional<WallClock::LocalTime> WallClock::Parse(std::string_view text) {
  size_t at = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  if (!Digits(text, at, 4, y) || !Literal(text, at, '-') || !Digits(text, at, 2, mo) || !Literal(text, at, '-') ||
      !Digits(text, at, 2, d) || !Literal(text, at, ' ') || !Digits(text, at, 2, h) || !Literal(text, at, ':') ||
      !Digits(text, at, 2, mi) || !Literal(text, at, ':') || !Digits(text, at, 2, s))
    return std::nullopt;
  // The fraction is all or nothing: ".123" passes, ".12" and a lone "." do not.
  if (at < text.size() && (!Literal(text, at, '.') || !Digits(text, at, 3, ms))) return std::nullopt;
  if (at != text.size()) return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Checked by hand because duration arithmetic would accept 25:00 and roll it into the next day.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return local_days{date} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

}  // namespace corvel
